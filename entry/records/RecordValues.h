#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "Fetched.h"

// Turns answer records into the values of their row and back, through each
// record's forEachColumn (every column of its table in stored order).
namespace vespo::records {

// Text binds as text, also when empty, and Null reads as empty text. An amount
// without value and an invalid date bind as Null, and Null reads back as them, so a
// record keeps Null apart from 0 and from the zero date.
QVariant toValue(const QString& text);
QVariant toValue(const std::optional<double>& amount);
QVariant toValue(const QDateTime& date);
QVariant toValue(int number);

void fromValue(const QVariant& value, QString& text);
void fromValue(const QVariant& value, std::optional<double>& amount);
void fromValue(const QVariant& value, QDateTime& date);
void fromValue(const QVariant& value, int& number);

template <typename Record> QStringList columnsOf()
{
    QStringList columns;
    Record record;
    Record::forEachColumn(record, [&](const QString& column, auto&) { columns << column; });
    return columns;
}

template <typename Record> QVariantList valuesOf(const Record& record)
{
    QVariantList values;
    Record::forEachColumn(record, [&](const QString&, const auto& member) { values << toValue(member); });
    return values;
}

template <typename Record> Record recordOf(const QVariantList& values)
{
    Record record;
    qsizetype i = 0;
    Record::forEachColumn(record,
                          [&](const QString&, auto& member) { fromValue(values.value(i++), member); });
    return record;
}

template <typename Record> Fetched<QList<Record>> recordsOf(const Fetched<QList<QVariantList>>& rows)
{
    Fetched<QList<Record>> result{{}, rows.error};
    for (const QVariantList& row : rows.value)
        result.value << recordOf<Record>(row);
    return result;
}

// An empty row of a table numbered per account, holding the account's key: what
// the numbering reads to find the group of the next number.
template <typename Record, typename Key> Record rowOfAccount(const Key& account)
{
    Record row;
    row.request = account.subject.request;
    row.fiscalCode = account.subject.fiscalCode;
    row.vatNumber = account.subject.vatNumber;
    row.account = account.number;
    return row;
}

// The first row, if any.
template <typename Record> Fetched<std::optional<Record>> firstOf(const Fetched<QList<QVariantList>>& rows)
{
    Fetched<std::optional<Record>> result{std::nullopt, rows.error};
    if (!rows.value.isEmpty())
        result.value = recordOf<Record>(rows.value.first());
    return result;
}

} // namespace vespo::records
