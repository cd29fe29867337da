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
    if (!m_columns.isEmpty())
        return true;
    const Table* t = Schema::find(m_table);
    for (int i = 0; i < m_statement.columnCount(); ++i) {
        const QString name = m_statement.columnName(i);
        const Column* c = t ? t->column(name) : nullptr;
        m_columns.insert(name.toUpper(), i);
        m_dates << (c && c->type == ColumnType::DateTime);
    }
    return true;
}

QVariant TableCursor::value(const QString& column) const
{
    const auto it = m_columns.constFind(column.toUpper());
    return it == m_columns.cend() ? QVariant() : m_statement.value(*it);
}

QString TableCursor::text(const QString& column) const
{
    const auto it = m_columns.constFind(column.toUpper());
    if (it == m_columns.cend())
        return QString();
    const QVariant v = m_statement.value(*it);
    if (m_dates.at(*it) && !v.isNull())
        return conv::toText(QVariant(conv::toDate(v)));
    return ResponseValues::text(v);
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
