/*
 * Paints a sequence of HTML pieces onto consecutive A4 pages of a paged device. begin() fixes the
 * page layout and works out the body band between header and footer in device pixels; startPage()
 * paints the header and page number and resets the cursor m_y to the top of the band. add() lays
 * each piece out in its own QTextDocument, puts it below the previous one or on a new page, and
 * slices pieces taller than the band across several pages. Calls must come in the order begin(),
 * add() any number of times, then finish(); a destroyed object ends the painter if finish() did
 * not.
 */
#include "ReportPages.h"

#include <QAbstractTextDocumentLayout>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QTextDocument>

namespace vespo {

namespace {

// Millimetres around the printable area; the header and the page number stand inside it.
const QMarginsF pageMargins(15, 10, 15, 10);
// Points are converted to device pixels as points times dpi over 72: at 300 dpi the header band is
// 24 × 300 / 72 = 100 pixels and the footer band 75.
constexpr double headerPoints = 24; // header line and the space below it
constexpr double footerPoints = 18;

} // namespace

ReportPages::ReportPages(QPagedPaintDevice& device, QString headerLeft, QString headerRight)
    : m_device(device), m_headerLeft(std::move(headerLeft)), m_headerRight(std::move(headerRight))
{
    m_headerFont = QFont(QStringLiteral("DejaVu Sans"));
    m_headerFont.setStyleHint(QFont::SansSerif);
    m_headerFont.setPointSizeF(8);
}

ReportPages::~ReportPages()
{
    if (m_painter.isActive())
        m_painter.end();
}

bool ReportPages::begin()
{
    // The layout must be set before the painter begins, as the device's width and height read
    // below come from it.
    m_device.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, pageMargins, QPageLayout::Millimeter));
    if (!m_painter.begin(&m_device))
        return false;
    const double dpi = m_device.logicalDpiY();
    m_width = m_device.width();
    m_top = headerPoints * dpi / 72.0;
    m_bottom = m_device.height() - footerPoints * dpi / 72.0;
    startPage();
    return true;
}

void ReportPages::startPage()
{
    // A device starts with one blank page, so newPage is called only from the second page on.
    if (m_pages > 0)
        m_device.newPage();
    ++m_pages;
    const double dpi = m_device.logicalDpiY();
    // save/restore keep the header font and pens from leaking into the pieces painted later.
    m_painter.save();
    m_painter.setFont(QFont(m_headerFont, &m_device));
    m_painter.setPen(Qt::black);
    const double line = 14 * dpi / 72.0;
    const QRectF header(0, 0, m_width, line);
    m_painter.drawText(header, Qt::AlignLeft | Qt::AlignVCenter, m_headerLeft);
    m_painter.drawText(header, Qt::AlignRight | Qt::AlignVCenter, m_headerRight);
    m_painter.setPen(QPen(Qt::black, 0.5 * dpi / 72.0));
    m_painter.drawLine(QPointF(0, line + 2 * dpi / 72.0), QPointF(m_width, line + 2 * dpi / 72.0));
    m_painter.setPen(Qt::black);
    // The page number sits at the bottom of the printable area, inside the footer band that
    // m_bottom keeps free.
    const QRectF footer(0, m_device.height() - line, m_width, line);
    m_painter.drawText(footer, Qt::AlignHCenter | Qt::AlignBottom,
                       QStringLiteral("Pagina ") + QString::number(m_pages));
    m_painter.restore();
    m_y = m_top;
}

std::unique_ptr<QTextDocument> ReportPages::layOut(const QString& html, const QString& styleSheet) const
{
    auto doc = std::make_unique<QTextDocument>();
    // Laid out for the device: fonts and lengths in its resolution, the width its printable area.
    doc->documentLayout()->setPaintDevice(&m_device);
    doc->setDocumentMargin(0);
    doc->setDefaultStyleSheet(styleSheet);
    QFont font(m_headerFont);
    font.setPointSizeF(9);
    doc->setDefaultFont(font);
    doc->setHtml(html);
    doc->setTextWidth(m_width);
    return doc;
}

void ReportPages::add(const QString& html, const QString& styleSheet)
{
    std::unique_ptr<QTextDocument> doc = layOut(html, styleSheet);
    // A piece with no visible text takes no space and cannot trigger a page break.
    if (doc->toPlainText().trimmed().isEmpty())
        return; // closing tags and blanks between the entries
    const double height = doc->size().height();
    const double bodyHeight = m_bottom - m_top;
    // A new page is started only when the piece overflows, something is already on this page, and
    // the piece fits a whole body; this avoids a blank page before a piece that would not fit
    // anyway.
    if (m_y + height > m_bottom && m_y > m_top && height <= bodyHeight)
        startPage();
    if (m_y + height <= m_bottom) {
        m_painter.save();
        m_painter.translate(0, m_y);
        doc->drawContents(&m_painter);
        m_painter.restore();
        m_y += height;
        return;
    }
    // Taller than a page: laid out in pages of the body's height, each painted on its own page.
    if (m_y > m_top)
        startPage();
    // With a page size of one body, the document splits into pages; page p covers the strip from p
    // × bodyHeight, which is shifted up to m_top and clipped so nothing above or below the strip
    // is painted.
    doc->setPageSize(QSizeF(m_width, bodyHeight));
    const int pages = doc->pageCount();
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            startPage();
        const QRectF slice(0, page * bodyHeight, m_width, bodyHeight);
        m_painter.save();
        m_painter.translate(0, m_top - slice.top());
        m_painter.setClipRect(slice);
        doc->drawContents(&m_painter, slice);
        m_painter.restore();
    }
    // What follows starts on a new page.
    m_y = m_bottom;
}

// Returns the pages started so far, even after a failed begin(), when it is zero.
int ReportPages::finish()
{
    if (m_painter.isActive())
        m_painter.end();
    return m_pages;
}

} // namespace vespo
