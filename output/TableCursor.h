#pragma once

#include <QHash>
#include <QString>

#include "Database.h"

namespace vespo {

// A prepared, reusable query on one table whose rows are read one at a time by
// column name: the names are resolved once per run, so reading many rows costs
// no more than reading by position, and nothing is kept beyond the current row.
class TableCursor
{
  public:
    TableCursor(const Database& db, const QString& table, const QString& sql);

    bool exec(const QVariantList& params);
    bool next() { return m_statement.next(); }
    // Ends the reading of the last run's rows; the cursor can run again.
    void finish() { m_statement.finish(); }
    const std::optional<DbError>& error() const { return m_statement.error(); }
    const Statement& statement() const { return m_statement; }
    const QString& table() const { return m_table; }

    // Null when the table has no such column.
    QVariant value(const QString& column) const;
    // The value as the response's text rule reads it (dates as dd/mm/yyyy).
    QString text(const QString& column) const;
    // The same by position in the statement's column list, for the many rows.
    QVariant value(int index) const { return m_statement.value(index); }
    QString text(int index) const;

    // The text of a value of a column of table: Null is empty, a date column's value
    // "dd/mm/yyyy" whatever form the engine stores it in.
    static QString text(const QString& table, const QString& column, const QVariant& value);

  private:
    QHash<QString, int>::const_iterator find(const QString& column) const;

    QString m_table;
    Statement m_statement;
    QHash<QString, int> m_columns; // upper-case name -> position
    QList<bool> m_dates;           // by position: a date column
};

} // namespace vespo
