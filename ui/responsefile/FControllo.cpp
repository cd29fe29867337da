/*
 * Builds the modal check window that sits between a list of problems and the choice to write
 * anyway. The text goes into a wrapping label. Each row becomes one item in the list: rows marked
 * as errors are bold and dark red, and every cell carries its full text as a tooltip. The column
 * widths are capped so the last column can stretch, and the second column is hidden when it adds
 * nothing. The stop button rejects the dialog and is the default; the go-on button accepts it.
 */
#include "FControllo.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vespo {

namespace {

// The window's controls by name.
enum class Control
{
    Text,
    List,
    Stop,
    GoOn
};
struct ControlName
{
    Control control;
    const char* name;
};
// nameOf searches this table one entry at a time, so a Control left out of it gets an empty object
// name.
constexpr ControlName names[] = {{Control::Text, "Lcontrollo"},
                                 {Control::List, "LVcontrollo"},
                                 {Control::Stop, "Correggi"},
                                 {Control::GoOn, "ScriviComunque"}};

QString nameOf(Control control)
{
    for (const ControlName& n : names)
        if (n.control == control)
            return QString::fromLatin1(n.name);
    return {};
}

// Rows whose first cell says so are errors.
const QString errorMarker = QStringLiteral("Errore");

} // namespace

FControllo::FControllo(const QString& title, const QString& text, const QStringList& headers,
                       const QList<QStringList>& rows, const QString& goOn, const QString& stop,
                       QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FControllo"));
    setWindowTitle(title);
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    // The copy is needed because text is const. Each carriage return becomes a line break, so a
    // "\r\n" pair gives two breaks.
    m_text = new QLabel(QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')), this);
    m_text->setObjectName(nameOf(Control::Text));
    m_text->setWordWrap(true);
    layout->addWidget(m_text);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(nameOf(Control::List));
    m_list->setRootIsDecorated(false);
    m_list->setAlternatingRowColors(true);
    m_list->setSortingEnabled(false);
    m_list->setHeaderLabels(headers);
    QList<QTreeWidgetItem*> items;
    for (const QStringList& row : rows) {
        auto* item = new QTreeWidgetItem(row);
        // value(0) yields an empty string for an empty row, so an empty row is never marked as an
        // error.
        if (row.value(0) == errorMarker) {
            QFont bold = item->font(0);
            bold.setBold(true);
            item->setFont(0, bold);
            for (int column = 0; column < row.size(); ++column)
                item->setForeground(column, QColor(176, 0, 0));
        }
        // Tooltips give back the full text of cells that the width cap below cuts short.
        for (int column = 0; column < row.size(); ++column)
            item->setToolTip(column, row.at(column));
        items << item;
    }
    m_list->addTopLevelItems(items);
    // The problem, last, takes the room the other columns leave; each of them at most a quarter of it.
    for (int column = 0; column + 1 < headers.size(); ++column) {
        m_list->resizeColumnToContents(column);
        m_list->setColumnWidth(column, qMin(m_list->columnWidth(column), 320));
    }
    m_list->header()->setStretchLastSection(true);
    // The request's column says nothing when every row is of the same request.
    bool oneRequest = true;
    // Every row's second cell is compared with the first row's. value(1) gives an empty string for
    // short rows, so rows that all lack a second cell count as one request.
    for (const QStringList& row : rows)
        oneRequest = oneRequest && row.value(1) == rows.first().value(1);
    // With no rows oneRequest stays true; the isEmpty test keeps the column visible in that case.
    m_list->setColumnHidden(1, oneRequest && !rows.isEmpty());
    layout->addWidget(m_list, 1);

    auto* buttons = new QHBoxLayout;
    auto* stopButton = new QPushButton(stop, this);
    stopButton->setObjectName(nameOf(Control::Stop));
    // As the default button, Stop is the one that Enter triggers, so pressing Enter rejects the
    // window.
    stopButton->setDefault(true);
    connect(stopButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* goOnButton = new QPushButton(goOn, this);
    goOnButton->setObjectName(nameOf(Control::GoOn));
    connect(goOnButton, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addStretch();
    buttons->addWidget(stopButton);
    buttons->addWidget(goOnButton);
    layout->addLayout(buttons);
    resize(1100, 440);
}

} // namespace vespo
