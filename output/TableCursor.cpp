/*
 * Wraps one prepared statement and, after its first successful run, maps each column name to its
 * position and marks which positions are date-time columns in the schema. Rows are then read by
 * name through that map or by index. text() turns date columns into the converted date text and
 * leaves every other value to the ResponseValues text rule.
 */
#include "TableCursor.h"

#include "Conversions.h"
#include "ResponseValues.h"
#include "Schema.h"

namespace vespo {

TableCursor::TableCursor(const Database& db, const QString& table, const QString& sql)
    : m_table(table), m_statement(db.prepare(sql))
{
}

bool TableCursor::exec(const QVariantList& params)
{
    if (!m_statement.exec(params))
        return false;
    // The map is built only once, after the first successful run, and later runs of the same SQL
    // reuse it.
    if (!m_columns.isEmpty())
        return true;
    const Table* t = Schema::find(m_table);
    for (int i = 0; i < m_statement.columnCount(); ++i) {
        const QString name = m_statement.columnName(i);
        const Column* c = t ? t->column(name) : nullptr;
        m_columns.insert(name.toUpper(), i);
        // m_dates is filled in column order, so its index matches the statement position. A table
        // the schema does not know marks no dates.
        m_dates << (c && c->type == ColumnType::DateTime);
    }
    return true;
}

QHash<QString, int>::const_iterator TableCursor::find(const QString& column) const
{
    // Engines give the names as declared (upper case): the exact name is tried first.
    const auto it = m_columns.constFind(column);
    return it != m_columns.cend() ? it : m_columns.constFind(column.toUpper());
}

QVariant TableCursor::value(const QString& column) const
{
    const auto it = find(column);
    return it == m_columns.cend() ? QVariant() : m_statement.value(*it);
}

QString TableCursor::text(const QString& column) const
{
    const auto it = find(column);
    return it == m_columns.cend() ? QString() : text(*it);
}

QString TableCursor::text(int index) const
{
    const QVariant v = m_statement.value(index);
    // An index outside m_dates reads as false, so that value takes the plain text rule.
    if (!m_dates.value(index) || v.isNull())
        return ResponseValues::text(v);
    // The engine's stored text form is read without the local-time functions.
    if (v.typeId() == QMetaType::QString)
        if (auto text = conv::isoDateText(v.toString()))
            return *text;
    return conv::toText(QVariant(conv::toDate(v)));
}

QString TableCursor::text(const QString& table, const QString& column, const QVariant& value)
{
    const Table* t = Schema::find(table);
    const Column* c = t ? t->column(column) : nullptr;
    if (c && c->type == ColumnType::DateTime && !value.isNull())
        return conv::toText(QVariant(conv::toDate(value)));
    return ResponseValues::text(value);
}

} // namespace vespo
