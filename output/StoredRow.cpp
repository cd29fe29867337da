/*
 * Copies a statement's current row into a hash keyed by upper-cased column name, and formats
 * values through TableCursor's static per-table text rule.
 */
#include "StoredRow.h"

#include "Statement.h"
#include "TableCursor.h"

namespace vespo {

StoredRow::StoredRow(const Statement& statement, const QString& table) : m_table(table)
{
    for (int i = 0; i < statement.columnCount(); ++i)
        m_values.insert(statement.columnName(i).toUpper(), statement.value(i));
}

QString StoredRow::text(const QString& column) const
{
    return TableCursor::text(m_table, column, value(column));
}

} // namespace vespo
