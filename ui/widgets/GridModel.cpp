/*
 * Fills the table model from one query through ReportTable and keeps every cell's text in one
 * QString, with a parallel vector of end offsets, so a cell is a slice found by arithmetic rather
 * than a string of its own. fill lays out each row as an optional icon cell, the query's cells,
 * then hidden sortable companions. cell reads a slice, and rebuild writes a fresh buffer in any
 * row order; both sortAsText and reformatColumn use it. Row icons sit in their own vector and move
 * with the rows, and the sort mark is kept for headerData to draw.
 */
#include "GridModel.h"

#include <algorithm>
#include <numeric>

#include "ReportTable.h"

namespace vespo {

namespace {

// The first ten characters of "dd/mm/yyyy..." as "yyyymmdd", appended to out.
void appendSortableDate(QString& out, QStringView cell)
{
    // A blank cell appends nothing, so its companion is an empty text, which sorts before every
    // date in an ascending sort.
    if (cell.trimmed().isEmpty())
        return;
    // conv::reorderDate of those ten characters: the zero time is no date.
    const QStringView date = cell.left(10);
    if (date.trimmed().isEmpty() || date == QLatin1String("00:00:00") || date == QLatin1String("0.00.00"))
        return;
    // Reorders by position without checking digits: "25/12/2023 10:30" gives "2023" + "12" + "25",
    // that is "20231225", which compares as text in date order.
    out.append(date.mid(6, 4)).append(date.mid(3, 2)).append(date.mid(0, 2));
}

// "dd/mm/yyyy..." as "yyyymmdd", appended to out; a text that does not begin with a
// date sorts last.
void appendSortableLeadingDate(QString& out, QStringView cell)
{
    // True when each character in [from, from + count) is an ASCII digit; it is only reached after
    // the size check below, so the indexes stay inside the cell.
    const auto digitsAt = [&](qsizetype from, qsizetype count) {
        for (qsizetype i = from; i < from + count; ++i)
            if (cell[i] < QLatin1Char('0') || cell[i] > QLatin1Char('9'))
                return false;
        return true;
    };
    // Needs slashes at 2 and 5 with digits around them: "3/4/2024 note" fails the check and gets
    // the marker.
    if (cell.size() < 10 || cell[2] != QLatin1Char('/') || cell[5] != QLatin1Char('/') || !digitsAt(0, 2) ||
        !digitsAt(3, 2) || !digitsAt(6, 4)) {
        // '~' sorts above every digit, so in the companion column undated rows follow dated ones
        // ascending and precede them descending.
        out.append(QLatin1Char('~'));
        return;
    }
    out.append(cell.mid(6, 4)).append(cell.mid(3, 2)).append(cell.left(2));
}

} // namespace

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

std::optional<DbError> GridModel::fill(const Database& db, const QString& sql, const QVariantList& params,
                                       Options options)
{
    // Everything is cleared inside one begin/endResetModel pair, so views see a single reset even
    // when the query fails.
    beginResetModel();
    m_titles.clear();
    m_kinds.clear();
    m_companionOf.clear();
    m_texts.clear();
    m_ends.clear();
    m_width = 0;
    m_rowCount = 0;
    m_icons.clear();
    m_hadRows = false;
    m_markedColumn = -1;
    m_mark.clear();

    // Each row is appended at its final width: the icon column, the query's shown
    // cells, the sortable companions of its dates.
    ReportTable table;
    // The icon cell exists only when asked for and the first query column is not the item's text:
    // the defaults give 1, itemTextFirst gives 0.
    const int offset = options.iconColumn && !options.itemTextFirst ? 1 : 0;
    QVector<int> companions;   // query column of each companion
    QVector<bool> leadingDate; // per companion: from a column of datedTitles
    qsizetype shown = 0;
    // Called with the query's titles before any row: chooses up to ten "Data..." columns, then
    // each datedTitles match not already chosen, and fixes m_width; an icon column, 5 shown titles
    // and 2 companions give a width of 8.
    const auto start = [&](const QStringList& titles) {
        shown = titles.size();
        if (options.dateCompanions)
            for (int i = 0; i < titles.size() && companions.size() < 10; ++i)
                if (titles[i].startsWith(QLatin1String("Data")))
                    companions << i;
        // leadingDate stays aligned with companions by index: false for each "Data" companion so
        // far, then true appended for each datedTitles match.
        leadingDate.fill(false, companions.size());
        for (const QString& title : options.datedTitles)
            if (const int i = int(titles.indexOf(title)); i >= 0 && !companions.contains(i)) {
                companions << i;
                leadingDate << true;
            }
        m_width = int(offset + shown + companions.size());
    };
    // Appends one row; the icon cell is empty (its end equals the previous end), so every row adds
    // exactly m_width ends.
    const auto add = [&](const QStringList& cells) {
        if (offset)
            m_ends << m_texts.size();
        for (qsizetype c = 0; c < shown; ++c) {
            m_texts.append(cells[c]);
            m_ends << m_texts.size();
        }
        for (int k = 0; k < companions.size(); ++k) {
            if (leadingDate[k])
                appendSortableLeadingDate(m_texts, cells[companions[k]]);
            else
                appendSortableDate(m_texts, cells[companions[k]]);
            m_ends << m_texts.size();
        }
        ++m_rowCount;
    };
    // On a failed scan any rows already added are dropped, so the model shows no rows and no
    // columns; titles and kinds are still empty at this point.
    if (auto error = table.scan(db, sql, params, start, add, options.shaper)) {
        m_texts.clear();
        m_ends.clear();
        m_width = 0;
        m_rowCount = 0;
        endResetModel();
        return error;
    }
    // Releases the spare capacity left by repeated appends, which matters for large lists.
    m_texts.squeeze();
    m_ends.squeeze();
    if (offset) {
        m_titles << QStringLiteral(" ");
        m_kinds << Kind::Text;
    }
    m_titles << table.titles;
    for (ReportTable::Kind kind : std::as_const(table.kinds))
        m_kinds << kind;
    // -1 for the icon column and each query column; each companion then records its source column
    // shifted by offset, so query column 2 with an icon column gives 3.
    m_companionOf.fill(-1, m_titles.size());
    for (int i : std::as_const(companions)) {
        m_titles << table.titles[i] + QStringLiteral("XX");
        m_kinds << Kind::Text;
        m_companionOf << i + offset;
    }

    m_hadRows = m_rowCount > 0;
    // One empty icon key per row, so the range check in setIcon matches rowCount.
    m_icons.resize(m_rowCount);
    endResetModel();
    return std::nullopt;
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_titles.size());
}

QStringView GridModel::cell(int row, int column) const
{
    // An out-of-range row or column gives an empty view; a column of -1 from columnOf therefore
    // reads as empty text.
    if (row < 0 || row >= m_rowCount || column < 0 || column >= m_width)
        return {};
    // Cells are numbered row after row: with width 3, row 1 column 2 is cell 5, running from
    // m_ends[4] to m_ends[5]; cell 0 starts at 0.
    const qsizetype at = qsizetype(row) * m_width + column;
    const qsizetype begin = at == 0 ? 0 : m_ends[at - 1];
    return QStringView(m_texts).mid(begin, m_ends[at] - begin);
}

void GridModel::rebuild(const QVector<int>& order,
                        const std::function<QStringView(int row, int column, QString& room)>& cellText)
{
    // Builds into local buffers because cellText still reads the old ones through cell; they are
    // swapped in only at the end.
    QString texts;
    texts.reserve(m_texts.size());
    QVector<qsizetype> ends;
    ends.reserve(m_ends.size());
    QString room;
    for (int row : order) {
        for (int c = 0; c < m_width; ++c) {
            // Each returned view is appended before the next call, so cellText may reuse room for
            // a computed text.
            texts.append(cellText(row, c, room));
            ends << texts.size();
        }
    }
    m_texts = std::move(texts);
    m_ends = std::move(ends);
}

void GridModel::reformatColumn(int column, const std::function<QString(const QString&)>& format)
{
    if (column < 0 || column >= m_width)
        return;
    // Identity order: every row keeps its position and only the one column's texts change.
    QVector<int> order(m_rowCount);
    std::iota(order.begin(), order.end(), 0);
    rebuild(order, [&](int row, int c, QString& room) {
        if (c != column)
            return cell(row, c);
        // room owns the formatted text, so the returned view stays valid until rebuild has copied
        // it.
        room = format(cell(row, c).toString());
        return QStringView(room);
    });
    if (m_rowCount > 0)
        Q_EMIT dataChanged(index(0, column), index(m_rowCount - 1, column));
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return text(index.row(), index.column());
    case Qt::BackgroundRole:
        // Asked each time a row is drawn, with nothing cached; an invalid colour leaves the
        // default background.
        if (rowColour)
            if (const QColor colour = rowColour(*this, index.row()); colour.isValid())
                return colour;
        return {};
    case Qt::DecorationRole:
        // value() gives an empty key for rows beyond the vector, so those rows show no icon.
        if (index.column() == 0 && !m_icons.value(index.row()).isEmpty())
            return m_iconSet.value(m_icons[index.row()]);
        return {};
    case Qt::TextAlignmentRole:
        if (!m_hadRows)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        switch (kind(index.column())) {
        case Kind::Number:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        case Kind::DateTime:
            return int(Qt::AlignCenter);
        case Kind::Text:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
        return {};
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return m_titles.value(section);
    // The mark is an icon key looked up in m_iconSet, so it appears only if the set holds that
    // key.
    if (role == Qt::DecorationRole && section == m_markedColumn)
        return m_iconSet.value(m_mark);
    return {};
}

void GridModel::setIcon(int row, const QString& key)
{
    if (row < 0 || row >= m_icons.size())
        return;
    m_icons[row] = key;
    const QModelIndex cell = index(row, 0);
    Q_EMIT dataChanged(cell, cell, {Qt::DecorationRole});
}

void GridModel::sortAsText(int sortColumn, Qt::SortOrder order, int markColumn)
{
    Q_EMIT layoutAboutToBeChanged();
    QVector<int> order_(m_rowCount);
    std::iota(order_.begin(), order_.end(), 0);
    // A stable sort keeps rows with equal texts in their previous order, so ties keep the order of
    // the sort before.
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
        const int c = cell(a, sortColumn).compare(cell(b, sortColumn), Qt::CaseInsensitive);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    rebuild(order_, [this](int row, int c, QString&) { return cell(row, c); });
    QVector<QString> icons;
    icons.reserve(m_icons.size());
    for (int i : std::as_const(order_))
        icons << m_icons[i];
    m_icons = std::move(icons);
    // Selected and current rows follow their data.
    QVector<int> newPosition(order_.size());
    // Maps each old row to its new place: order_ {2,0,1} gives {1,2,0}, so old row 2 is now first.
    for (int i = 0; i < order_.size(); ++i)
        newPosition[order_[i]] = i;
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& old : before)
        after << index(newPosition.value(old.row(), old.row()), old.column());
    // Moving the persistent indexes between the two layout signals makes the selection and current
    // row follow their data.
    changePersistentIndexList(before, after);
    m_markedColumn = markColumn;
    // Descending shows "ZA" and ascending "AZ"; GridView reads this back to choose the order of
    // the next click.
    m_mark = order == Qt::DescendingOrder ? QStringLiteral("ZA") : QStringLiteral("AZ");
    Q_EMIT layoutChanged();
    // The whole header is refreshed because the previous mark may have sat on another column.
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void GridModel::clearMark()
{
    m_markedColumn = -1;
    m_mark.clear();
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

} // namespace vespo
