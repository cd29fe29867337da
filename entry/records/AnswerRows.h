#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "Database.h"
#include "Fetched.h"
#include "ProgressiveNumber.h"
#include "Schema.h"

namespace vespo {

// The statements the answer repositories run on one answer table. A row is the
// list of its values in the table's stored order; keys are lists of column names
// with their values. Table and column names come from the schema (an unknown name
// throws std::out_of_range); every value is bound.
class AnswerRows
{
  public:
    // The record's columns must be the table's, in their stored order (else
    // std::logic_error): a record always carries every column.
    AnswerRows(Database& db, const QString& table, const QStringList& recordColumns);

    // The rows whose key columns hold the values given, sorted by the columns of orderBy.
    Fetched<QList<QVariantList>> select(const QStringList& keyColumns, const QVariantList& keyValues,
                                        const QStringList& orderBy = {}) const;

    // Changes the rows whose key columns hold the row's values to the row, or adds
    // the row when there is none. In one writing transaction, under a lock named
    // after the key, so two workstations saving the same new key add one row.
    std::optional<DbError> upsert(const QStringList& keyColumns, const QVariantList& row);

    // Removes the rows whose key columns hold the values given; nothing else.
    std::optional<DbError> remove(const QStringList& keyColumns, const QVariantList& keyValues);

    // The number the next row of the row's group would take: the group's highest
    // plus one, 1 for a group without rows. Only the row's group columns count.
    Fetched<int> nextNumber(const ProgressiveNumber::Numbering& numbering, const QVariantList& row) const;

    // Adds the row with the next number of its group, which it returns; the row's
    // own number is ignored. Safe against other workstations adding at once.
    ProgressiveNumber::Result add(const ProgressiveNumber::Numbering& numbering, const QVariantList& row);

  private:
    QString columnName(const QString& column) const;
    QString where(const QStringList& keyColumns) const;
    QVariant valueOf(const QVariantList& row, const QString& column) const;

    Database& m_db;
    const Table& m_table;
    QStringList m_columns;
};

} // namespace vespo
