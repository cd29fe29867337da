/*
 * Wraps GridModel in a tree view set up as a flat, read-only list that selects whole rows. fill
 * runs the model's fill with painting off, then applies rowIcon to each row, hides companion
 * columns, sets widths and selects the first row. A header click goes through sortByColumn and
 * sortAgain to GridModel::sortAsText, which sorts on a hidden companion when the clicked column
 * has one, while the model keeps the mark that decides the next click. Key and mouse overrides
 * turn user movement into rowActivated, and right clicks into contextMenuAt.
 */
#include "GridView.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>

#include <utility>

namespace vespo {

namespace {

constexpr int markWidth = 20; // 300 twips: margin and the icon column
constexpr int sampledRows = 10;

// Draws a 16-pixel disc in the colour with the text centred in small bold white; an empty text
// gives a plain disc.
QIcon letterIcon(const QString& text, const QColor& colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    p.drawEllipse(1, 1, 14, 14);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setPixelSize(7);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, text);
    return QIcon(pixmap);
}

// Keys shared with GridModel: "ZA" and "AZ" are looked up for the header sort mark, the others are
// row icons a rowIcon callback may name.
QHash<QString, QIcon> listIcons()
{
    const QStyle* style = QApplication::style();
    return {{QStringLiteral("ZA"), style->standardIcon(QStyle::SP_ArrowDown)},
            {QStringLiteral("AZ"), style->standardIcon(QStyle::SP_ArrowUp)},
            {QStringLiteral("AL"), letterIcon(QStringLiteral("AL"), QColor(0x2e, 0x6d, 0xb4))},
            {QStringLiteral("RN"), letterIcon(QString(), QColor(0xd0, 0x20, 0x20))},
            {QStringLiteral("MN"), letterIcon(QString(), QColor(0xb0, 0xb0, 0xb0))},
            {QStringLiteral("OK"), letterIcon(QStringLiteral("OK"), QColor(0x2e, 0x8b, 0x3e))},
            {QStringLiteral("ER"), letterIcon(QStringLiteral("ER"), QColor(0xe0, 0x80, 0x00))}};
}

} // namespace

GridView::GridView(QWidget* parent) : QTreeView(parent), m_model(new GridModel(this))
{
    m_model->setIconSet(listIcons());
    setModel(m_model);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setAlternatingRowColors(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Built-in sorting stays off; header clicks reach sortByColumn through the connection below.
    setSortingEnabled(false);
    header()->setSectionsClickable(true);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    connect(header(), &QHeaderView::sectionClicked, this, &GridView::sortByColumn);
}

std::optional<DbError> GridView::fill(const Database& db, const QString& sql, const QVariantList& params,
                                      GridModel::Options options, bool fixedWidths)
{
    // Painting is off while the model is reset, icons set row by row and columns sized, so the
    // list is drawn once at the end.
    setUpdatesEnabled(false);
    // The error is returned only after the view has been set up for the cleared model, so callers
    // get an empty list that is consistent.
    auto error = m_model->fill(db, sql, params, options);
    if (rowIcon)
        for (int row = 0; row < m_model->rowCount(); ++row)
            if (const QString key = rowIcon(*m_model, row); !key.isEmpty())
                m_model->setIcon(row, key);
    for (int c = 0; c < m_model->columnCount(); ++c)
        setColumnHidden(c, m_model->isHiddenCompanion(c));
    if (fixedWidths) {
        setColumnWidth(0, 147);
        setColumnWidth(1, 40);
    } else {
        // Without rows the titles alone set the widths; hidden columns stay hidden.
        sizeColumns();
    }
    // The first row becomes current and selected, which is what currentRowIndex reports
    // afterwards.
    if (m_model->rowCount() > 0)
        selectRow(0);
    setUpdatesEnabled(true);
    return error;
}

void GridView::sizeColumns()
{
    const QFontMetrics metrics(font());
    // At most ten rows are measured, so a wider text further down is cut off until the user
    // resizes the column.
    const int rows = qMin(sampledRows, m_model->rowCount());
    const bool iconColumn = m_model->title(0) == QLatin1String(" ");
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (m_model->isHiddenCompanion(c))
            continue;
        const QString title = m_model->title(c);
        if (ReportTable::isHidden(title)) {
            setColumnHidden(c, true);
            continue;
        }
        if (c == 0 && iconColumn) {
            // The icon column is shown only after setShowsIcons(true), and always at the narrow
            // width.
            setColumnHidden(0, !m_showsIcons);
            setColumnWidth(0, markWidth + 8);
            continue;
        }
        const QFontMetrics titleMetrics(header()->font());
        int widest = titleMetrics.horizontalAdvance(title) + 24; // room for the sort mark
        for (int r = 0; r < rows; ++r)
            widest = qMax(widest, metrics.horizontalAdvance(m_model->text(r, c)));
        setColumnHidden(c, false);
        // A title 60 pixels wide with sampled texts of up to 90 gives max(60 + 24, 90) = 90, then
        // a width of 20 + 90 = 110.
        setColumnWidth(c, markWidth + widest);
    }
}

void GridView::sortByColumn(int column)
{
    // Descending unless this column already shows "ZA": the first click on a column gives "ZA",
    // the next "AZ", the third "ZA" again.
    const bool descending = m_model->markedColumn() != column || m_model->mark() != QLatin1String("ZA");
    sortAgain(column, descending ? QStringLiteral("ZA") : QStringLiteral("AZ"));
    if (currentIndex().isValid())
        scrollTo(currentIndex());
}

void GridView::sortAgain(int column, const QString& mark)
{
    // With no rows nothing is sorted, and the mark is left as it was.
    if (column < 0 || column >= m_model->columnCount() || m_model->rowCount() == 0)
        return;
    int sortColumn = column;
    // A column titled T sorts by a hidden companion titled "TXX" when there is one, for example
    // yyyymmdd text instead of dd/mm/yyyy; the mark still goes on the clicked column.
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (m_model->isHiddenCompanion(c) &&
            m_model->title(c) == m_model->title(column) + QStringLiteral("XX"))
            sortColumn = c;
    m_model->sortAsText(sortColumn, mark == QLatin1String("ZA") ? Qt::DescendingOrder : Qt::AscendingOrder,
                        column);
}

int GridView::rowWith(const QString& title, const QString& text) const
{
    const int column = m_model->columnOf(title);
    if (column < 0)
        return -1;
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (m_model->cell(r, column) == text)
            return r;
    return -1;
}

QStringList GridView::selectedValues(const QStringList& titles) const
{
    const int row = currentRowIndex();
    QStringList values;
    for (const QString& title : titles)
        values << (row < 0 ? QString() : m_model->text(row, m_model->columnOf(title)));
    return values;
}

QList<int> GridView::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows << index.row();
    // Sorted, so callers get the rows top to bottom whatever order the selection model lists them
    // in.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int GridView::currentRowIndex() const
{
    const QModelIndex current = currentIndex();
    // The current row counts only while it is selected; otherwise the topmost selected row, or -1
    // when there is none.
    if (current.isValid() && selectionModel()->isRowSelected(current.row(), QModelIndex()))
        return current.row();
    const QList<int> rows = selectedRows();
    return rows.isEmpty() ? -1 : rows.first();
}

void GridView::selectRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const QModelIndex index = m_model->index(row, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

bool GridView::findAndSelect(const QString& text)
{
    for (int r = 0; r < m_model->rowCount(); ++r) {
        // Column 0 is never searched; hidden columns are, and the comparison is exact and
        // case-sensitive.
        for (int c = 1; c < m_model->columnCount(); ++c) {
            if (m_model->cell(r, c) == text) {
                selectRow(r);
                setFocus();
                return true;
            }
        }
    }
    return false;
}

void GridView::keyPressEvent(QKeyEvent* event)
{
    // Auto-repeat keeps the row taken at the first press, so a held arrow compares the final row
    // with the starting one.
    if (!event->isAutoRepeat())
        m_rowAtKeyPress = currentRowIndex();
    m_keyPressed = true;
    QTreeView::keyPressEvent(event);
}

void GridView::keyReleaseEvent(QKeyEvent* event)
{
    QTreeView::keyReleaseEvent(event);
    // Held keys report once, when released; any key that moved the row reports it.
    if (event->isAutoRepeat())
        return;
    // A key pressed elsewhere (Tab from the field before, a shortcut) moved no row here.
    if (!std::exchange(m_keyPressed, false))
        return;
    // Up and Down report even when the row did not change, as with Up on the first row.
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down || currentRowIndex() != m_rowAtKeyPress)
        Q_EMIT rowActivated(currentRowIndex());
}

void GridView::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeView::mouseReleaseEvent(event);
    // Only a left release over a cell reports; a click on the empty space below the rows does not.
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid())
        Q_EMIT rowActivated(currentRowIndex());
}

void GridView::contextMenuEvent(QContextMenuEvent* event)
{
    // No menu is shown here; the receiver builds one at this global position.
    Q_EMIT contextMenuAt(event->globalPos());
}

} // namespace vespo
