#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

namespace vespo {

class Statement;

// The values of one row of a table, read once and kept by column name (without
// regard to case). The response writer reads the request's row and the answered
// subjects and accounts through it; a column the row does not have reads as Null.
class StoredRow
{
  public:
    StoredRow() = default;
    // The current row of a statement that selected from table.
    StoredRow(const Statement& statement, const QString& table);

    QVariant value(const QString& column) const { return m_values.value(column.toUpper()); }
    // The value as the response's text rule reads it (dates as dd/mm/yyyy).
    QString text(const QString& column) const;
    void set(const QString& column, const QVariant& value) { m_values.insert(column.toUpper(), value); }
    bool isEmpty() const { return m_values.isEmpty(); }

  private:
    QString m_table;
    QHash<QString, QVariant> m_values;
};

} // namespace vespo
