#include "GridModel.h"

#include <algorithm>
#include <numeric>

#include "Conversions.h"
#include "ReportTable.h"

namespace vespo {

namespace {

// The first ten characters of "dd/mm/yyyy..." as "yyyymmdd".
QString sortableDate(const QString& cell)
{
    if (cell.trimmed().isEmpty())
        return QString();
    return conv::reorderDate(cell.left(10));
}

// "dd/mm/yyyy..." as "yyyymmdd"; a text that does not begin with a date sorts last.
QString sortableLeadingDate(const QString& cell)
{
    const auto digitsAt = [&](qsizetype from, qsizetype count) {
        for (qsizetype i = from; i < from + count; ++i)
            if (cell[i] < QLatin1Char('0') || cell[i] > QLatin1Char('9'))
                return false;
        return true;
    };
    if (cell.size() < 10 || cell[2] != QLatin1Char('/') || cell[5] != QLatin1Char('/') || !digitsAt(0, 2) ||
        !digitsAt(3, 2) || !digitsAt(6, 4))
        return QStringLiteral("~");
    return cell.mid(6, 4) + cell.mid(3, 2) + cell.left(2);
}

} // namespace

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

std::optional<DbError> GridModel::fill(const Database& db, const QString& sql, const QVariantList& params,
                                       Options options)
{
    beginResetModel();
    m_titles.clear();
    m_kinds.clear();
    m_companionOf.clear();
    m_rows.clear();
    m_icons.clear();
    m_hadRows = false;
    m_markedColumn = -1;
    m_mark.clear();

    // Each row is built once at its final width: the icon column, the query's cells,
    // the sortable companions of its dates.
    ReportTable table;
    const int offset = options.iconColumn && !options.itemTextFirst ? 1 : 0;
    QVector<int> companions;   // query column of each companion
    QVector<bool> leadingDate; // per companion: from a column of datedTitles
    const auto start = [&](const QStringList& titles) {
        if (options.dateCompanions)
            for (int i = 0; i < titles.size() && companions.size() < 10; ++i)
                if (titles[i].startsWith(QLatin1String("Data")))
                    companions << i;
        leadingDate.fill(false, companions.size());
        for (const QString& title : options.datedTitles)
            if (const int i = int(titles.indexOf(title)); i >= 0 && !companions.contains(i)) {
                companions << i;
                leadingDate << true;
            }
    };
    const auto add = [&](const QStringList& cells) {
        QStringList row;
        row.reserve(offset + cells.size() + companions.size());
        if (offset)
            row << QString();
        row << cells;
        for (int k = 0; k < companions.size(); ++k)
            row << (leadingDate[k] ? sortableLeadingDate(cells[companions[k]])
                                   : sortableDate(cells[companions[k]]));
        m_rows << std::move(row);
    };
    if (auto error = table.stream(db, sql, params, start, add, options.shaper)) {
        m_rows.clear();
        endResetModel();
        return error;
    }
    if (offset) {
        m_titles << QStringLiteral(" ");
        m_kinds << Kind::Text;
    }
    m_titles << table.titles;
    for (ReportTable::Kind kind : std::as_const(table.kinds))
        m_kinds << kind;
    m_companionOf.fill(-1, m_titles.size());
    for (int i : std::as_const(companions)) {
        m_titles << table.titles[i] + QStringLiteral("XX");
        m_kinds << Kind::Text;
        m_companionOf << i + offset;
    }

    m_hadRows = !m_rows.isEmpty();
    m_icons.resize(m_rows.size());
    endResetModel();
    return std::nullopt;
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_titles.size());
}

QString GridModel::text(int row, int column) const
{
    if (row < 0 || row >= m_rows.size())
        return QString();
    return m_rows[row].value(column);
}

void GridModel::reformatColumn(int column, const std::function<QString(const QString&)>& format)
{
    if (column < 0 || column >= m_titles.size())
        return;
    for (QStringList& row : m_rows)
        if (column < row.size())
            row[column] = format(row[column]);
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, column), index(int(m_rows.size()) - 1, column));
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
        if (rowColour)
            if (const QColor colour = rowColour(*this, index.row()); colour.isValid())
                return colour;
        return {};
    case Qt::DecorationRole:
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
    QVector<int> order_(m_rows.size());
    std::iota(order_.begin(), order_.end(), 0);
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
        const int c = m_rows[a].value(sortColumn).compare(m_rows[b].value(sortColumn), Qt::CaseInsensitive);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    QVector<QStringList> rows;
    QVector<QString> icons;
    rows.reserve(m_rows.size());
    icons.reserve(m_rows.size());
    for (int i : std::as_const(order_)) {
        rows << std::move(m_rows[i]);
        icons << m_icons[i];
    }
    m_rows = std::move(rows);
    m_icons = std::move(icons);
    // Selected and current rows follow their data.
    QVector<int> newPosition(order_.size());
    for (int i = 0; i < order_.size(); ++i)
        newPosition[order_[i]] = i;
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& old : before)
        after << index(newPosition.value(old.row(), old.row()), old.column());
    changePersistentIndexList(before, after);
    m_markedColumn = markColumn;
    m_mark = order == Qt::DescendingOrder ? QStringLiteral("ZA") : QStringLiteral("AZ");
    Q_EMIT layoutChanged();
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void GridModel::clearMark()
{
    m_markedColumn = -1;
    m_mark.clear();
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

} // namespace vespo
