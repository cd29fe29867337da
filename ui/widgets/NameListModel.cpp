/*
 * Grows a flat list of names by whole batches and serves each name for display and editing, with
 * rows only under the invalid root index.
 */
#include "NameListModel.h"

namespace vespo {

void NameListModel::append(const QStringList& names)
{
    // An empty batch would give an insert range that ends before it starts.
    if (names.isEmpty())
        return;
    const int first = int(m_names.size());
    // With 10 names and a batch of 3, rows 10 to 12 are announced.
    beginInsertRows(QModelIndex(), first, first + int(names.size()) - 1);
    m_names += names;
    endInsertRows();
}

int NameListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_names.size());
}

QVariant NameListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_names.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_names[index.row()];
    return {};
}

} // namespace vespo
