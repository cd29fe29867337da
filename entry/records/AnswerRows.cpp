/*
 * Builds and runs the SQL for one schema table behind the answer repositories. Rows are
 * QVariantLists in the schema's column order, and the constructor checks that the record type
 * lists the same columns. Select, update and delete match key columns by equality, and upsert
 * updates first and inserts when nothing matched, inside a writing transaction. Caller column
 * names are resolved through the schema, so an unknown name throws instead of reaching the
 * database.
 */
#include "AnswerRows.h"

#include <stdexcept>

namespace vespo {

namespace {

const QString separator = QStringLiteral(", ");

} // namespace

AnswerRows::AnswerRows(Database& db, const QString& table, const QStringList& recordColumns)
    : m_db(db), m_table(Schema::table(table)), m_columns(m_table.columnNames())
{
    // The names are joined and upper-cased before comparing, so their case may differ but their
    // order and count must match, or the constructor throws.
    const auto joined = [](const QStringList& names) { return names.join(QLatin1Char(',')).toUpper(); };
    if (joined(recordColumns) != joined(m_columns))
        throw std::logic_error("the record does not hold the columns of " + table.toStdString());
}

QString AnswerRows::columnName(const QString& column) const
{
    const Column* c = m_table.column(column);
    if (!c)
        throw std::out_of_range("unknown column " + column.toStdString() + " of " +
                                m_table.name.toStdString());
    return c->name;
}

QString AnswerRows::where(const QStringList& keyColumns) const
{
    QStringList conditions;
    for (const QString& column : keyColumns)
        conditions << columnName(column) + QStringLiteral("=?");
    // With no key columns there is no WHERE clause, so select or remove covers the whole table.
    return conditions.isEmpty() ? QString()
                                : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
}

QVariant AnswerRows::valueOf(const QVariantList& row, const QString& column) const
{
    // The name is resolved first so the lookup follows the schema's spelling. A column missing
    // from m_columns gives index -1, and value() then returns a null QVariant.
    return row.value(m_columns.indexOf(columnName(column)));
}

Fetched<QList<QVariantList>> AnswerRows::select(const QStringList& keyColumns, const QVariantList& keyValues,
                                                const QStringList& orderBy) const
{
    QString sql = QStringLiteral("SELECT ") + m_columns.join(separator) + QStringLiteral(" FROM ") +
                  m_table.name + where(keyColumns);
    if (!orderBy.isEmpty()) {
        QStringList order;
        for (const QString& column : orderBy)
            order << columnName(column);
        sql += QStringLiteral(" ORDER BY ") + order.join(separator);
    }
    Fetched<QList<QVariantList>> result;
    Statement statement = m_db.prepare(sql);
    // On failure only the error is returned; otherwise each row is copied column by column in
    // m_columns order.
    if (!statement.exec(keyValues)) {
        result.error = statement.error();
        return result;
    }
    while (statement.next()) {
        QVariantList row;
        row.reserve(m_columns.size());
        for (int i = 0; i < m_columns.size(); ++i)
            row << statement.value(i);
        result.value << row;
    }
    return result;
}

std::optional<DbError> AnswerRows::upsert(const QStringList& keyColumns, const QVariantList& row)
{
    QVariantList keyValues;
    QString lockName = m_table.name;
    for (const QString& column : keyColumns) {
        keyValues << valueOf(row, column);
        // Text compares without case in the tables, so the lock name does too.
        lockName += QLatin1Char('|') + keyValues.last().toString().toUpper();
    }
    QStringList assignments;
    QVariantList params;
    for (int i = 0; i < m_columns.size(); ++i) {
        // Key columns are not reassigned. The other columns form the SET list, and the key values
        // appended after them fill the WHERE placeholders.
        if (keyColumns.contains(m_columns[i], Qt::CaseInsensitive))
            continue;
        assignments << m_columns[i] + QStringLiteral("=?");
        params << row.value(i);
    }
    params << keyValues;

    Transaction transaction(m_db, Transaction::Kind::Writing);
    if (transaction.error())
        return transaction.error();
    // When the dialect has a lock statement, it runs inside the transaction before the existence
    // check, with the table-and-key name as its one parameter.
    if (const QString lock = m_db.dialect().transactionLock(); !lock.isEmpty()) {
        Statement locking = m_db.prepare(lock);
        if (!locking.exec({lockName}))
            return locking.error();
    }
    {
        Statement update = m_db.prepare(QStringLiteral("UPDATE ") + m_table.name + QStringLiteral(" SET ") +
                                        assignments.join(separator) + where(keyColumns));
        if (!update.exec(params))
            return update.error();
        // Zero updated rows means no row has this key, so the full row is inserted. An error at
        // any step returns without committing.
        if (update.rowsAffected() == 0) {
            Statement insert = m_db.prepareInsert(m_table.name, m_columns);
            if (!insert.exec(row))
                return insert.error();
        }
    }
    return transaction.commit();
}

std::optional<DbError> AnswerRows::remove(const QStringList& keyColumns, const QVariantList& keyValues)
{
    // Runs outside an explicit transaction, and deleting no rows is not an error.
    Statement statement = m_db.prepare(QStringLiteral("DELETE FROM ") + m_table.name + where(keyColumns));
    if (!statement.exec(keyValues))
        return statement.error();
    return std::nullopt;
}

Fetched<int> AnswerRows::nextNumber(const ProgressiveNumber::Numbering& numbering,
                                    const QVariantList& row) const
{
    QVariantList groupValues;
    for (const QString& column : numbering.group)
        groupValues << valueOf(row, column);
    Fetched<int> result;
    Statement highest = m_db.prepare(QStringLiteral("SELECT MAX(") + columnName(numbering.column) +
                                     QStringLiteral(") FROM ") + m_table.name + where(numbering.group));
    if (!highest.exec(groupValues)) {
        result.error = highest.error();
        return result;
    }
    // An empty group gives a MAX of NULL, so numbering starts at 1; a highest number of 4 gives 5.
    result.value = (highest.next() && !highest.value(0).isNull() ? highest.value(0).toInt() : 0) + 1;
    return result;
}

ProgressiveNumber::Result AnswerRows::add(const ProgressiveNumber::Numbering& numbering,
                                          const QVariantList& row)
{
    // The number column is left out of the values so that ProgressiveNumber sets it, whatever
    // number the row carried.
    const QString numberColumn = columnName(numbering.column);
    ProgressiveNumber::Values values;
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i] != numberColumn)
            values.append({m_columns[i], row.value(i)});
    return ProgressiveNumber(m_db).add(numbering, values);
}

} // namespace vespo
