/*
 * Converts between record members and the QVariant values bound to a row or read from it. Each
 * toValue overload has a fromValue that reverses it, so Null round-trips as empty text, a missing
 * amount or an invalid date.
 */
#include "RecordValues.h"

#include "Conversions.h"

namespace vespo::records {

QVariant toValue(const QString& text)
{
    // A null QString binds as empty text, so text columns are never written as Null.
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

QVariant toValue(const std::optional<double>& amount)
{
    return amount ? QVariant(*amount) : QVariant();
}

QVariant toValue(const QDateTime& date)
{
    return date.isValid() ? QVariant(date) : QVariant();
}

QVariant toValue(int number)
{
    return number;
}

void fromValue(const QVariant& value, QString& text)
{
    text = value.isNull() ? QStringLiteral("") : value.toString();
}

void fromValue(const QVariant& value, std::optional<double>& amount)
{
    if (value.isNull())
        amount.reset();
    else
        amount = value.toDouble();
}

void fromValue(const QVariant& value, QDateTime& date)
{
    date = value.isNull() ? QDateTime() : conv::toDate(value);
}

void fromValue(const QVariant& value, int& number)
{
    // A Null number reads back as 0.
    number = value.toInt();
}

} // namespace vespo::records
