#include "DateCheck.h"

namespace vespo {

namespace {

constexpr int daysInMonth[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool allDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

DateCheck::Outcome DateCheck::check(const QString& text)
{
    if (text.isEmpty() || text == QLatin1String("00:00:00"))
        return {Result::Empty, {}};
    if (text.size() < 6)
        return {Result::Invalid, {}};

    // The digits in order, into eight places that start blank.
    QString buffer(8, QLatin1Char(' '));
    int count = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            continue;
        if (count == 8)
            return {Result::Invalid, {}};
        buffer[count++] = c;
    }

    // ddmmyy: the two-digit year goes to the end behind "20".
    if (buffer[6] == QLatin1Char(' ') && buffer[7] == QLatin1Char(' ')) {
        buffer[6] = buffer[4];
        buffer[7] = buffer[5];
        buffer[4] = QLatin1Char('2');
        buffer[5] = QLatin1Char('0');
    }

    const QStringView day = QStringView(buffer).mid(0, 2);
    const QStringView month = QStringView(buffer).mid(2, 2);
    const QStringView year = QStringView(buffer).mid(4, 4);
    if (!allDigits(day) || !allDigits(month))
        return {Result::Invalid, {}};
    const int m = month.toInt();
    if (m < 1 || m > 12)
        return {Result::Invalid, {}};
    const int d = day.toInt();
    if (d < 1 || d > daysInMonth[m - 1])
        return {Result::Invalid, {}};
    // A year with a blank in it (seven or five digits typed) or the year 0000 is
    // no date a database can store.
    if (!allDigits(year) || year.toInt() == 0)
        return {Result::Invalid, {}};

    return {Result::Valid,
            day.toString() + QLatin1Char('/') + month.toString() + QLatin1Char('/') + year.toString()};
}

} // namespace vespo
