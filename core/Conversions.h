#pragma once

#include <optional>

#include <QDateTime>
#include <QString>
#include <QVariant>

// Small conversions every service uses to read database and screen values.
// Italian conventions (dd/mm/yyyy, decimal comma, thousands dot) are fixed here,
// never taken from the machine's locale.
namespace vespo::conv {

// 30 December 1899, 00:00:00: stands for an empty date in date/time columns.
QDateTime zeroDate();
bool isZeroDate(const QDateTime& value);

// Null becomes empty text; any other value is returned unchanged.
QVariant nullToEmpty(const QVariant& value);

// Empty text gives the zero date; "dd/mm/yyyy" (optionally with a time) gives that
// day; a date/time value is returned as it is. Text that is no date gives an
// invalid QDateTime.
QDateTime toDate(const QVariant& value);

// Null, empty text and the zero date give empty text; dates give "dd/mm/yyyy"
// (with " hh:mm:ss" when the time is not midnight); numbers use the decimal comma.
QString toText(const QVariant& value);

// "dd/mm/yyyy..." gives "yyyymmdd"; Null or blank gives empty text.
QString reorderDate(const QVariant& value);

// Trims text in place and returns it left-padded with zeros to length n.
QString zeroPad(QString& text, int n);

// Italian number forms.
QString formatNumber(double value, int decimals);       // 1.234,50
std::optional<double> parseNumber(const QString& text); // accepts "1.234,5", "1234,5", "-3"

// Date and date/time as stored in an ISO text column ("yyyy-MM-dd HH:mm:ss").
QString toIsoText(const QDateTime& value);
QDateTime fromIsoText(const QString& text);
// The text toText(toDate(text)) gives for a date stored in the fixed form
// "yyyy-MM-dd HH:mm:ss" or "yyyy-MM-dd", read without the local-time functions
// (the lists format thousands of them); nullopt for any other text.
std::optional<QString> isoDateText(QStringView text);
// The same text appended to out; false (out unchanged) for any other text.
bool appendIsoDateText(QStringView text, QString& out);
// The number written by count ASCII digits from position from; -1 when one is no digit
// or the text ends before them (dates and times read by hand, one per row of a list).
int digitsAt(QStringView text, qsizetype from, qsizetype count);

} // namespace vespo::conv
