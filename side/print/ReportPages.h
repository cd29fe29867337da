#pragma once

#include <memory>

#include <QFont>
#include <QPainter>
#include <QString>

class QPagedPaintDevice;
class QTextDocument;

namespace vespo {

// Lays pieces of HTML out one after the other on A4 pages of a PDF writer or a
// printer, under a header (a text at the left, the print date at the right) and
// over the page number. A piece that does not fit in what is left of a page
// starts a new page; one taller than a page runs over as many as it needs, its
// lines kept whole. Each piece is laid out and painted, then dropped, so the
// pages of a long list take no more memory than one of its pieces.
class ReportPages
{
  public:
    ReportPages(QPagedPaintDevice& device, QString headerLeft, QString headerRight);
    ~ReportPages();
    ReportPages(const ReportPages&) = delete;
    ReportPages& operator=(const ReportPages&) = delete;

    // False when the device cannot be painted on (a file that cannot be written).
    bool begin();
    // A piece of HTML; the style sheet applies to it as to every other.
    void add(const QString& html, const QString& styleSheet);
    // Ends the painting; the number of pages.
    int finish();

  private:
    std::unique_ptr<QTextDocument> layOut(const QString& html, const QString& styleSheet) const;
    void startPage();

    QPagedPaintDevice& m_device;
    QString m_headerLeft;
    QString m_headerRight;
    QPainter m_painter;
    QFont m_headerFont;
    double m_width = 0;  // of the page's printable area, in device pixels
    double m_top = 0;    // where the body starts
    double m_bottom = 0; // where it ends
    double m_y = 0;      // where the next piece goes
    int m_pages = 0;
};

} // namespace vespo
