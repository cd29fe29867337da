#include "DateCheck.h"

#include "Conversions.h"

namespace vespo {

namespace {

constexpr int daysInMonth[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

} // namespace

DateCheck::Outcome DateCheck::check(const QString& text)
{
    if (text.isEmpty() || text == QLatin1String("00:00:00"))
        return {Result::Empty, {}};
    if (text.size() < 6)
        return {Result::Invalid, {}};

    // The digits in order, into eight places that start blank. Worked on a plain
    // array: an import checks two dates on every row of a large sheet.
    char16_t buffer[8] = {u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' '};
    int count = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            continue;
        if (count == 8)
            return {Result::Invalid, {}};
        buffer[count++] = c.unicode();
    }

    // ddmmyy: the two-digit year goes to the end behind "20".
    if (buffer[6] == u' ' && buffer[7] == u' ') {
        buffer[6] = buffer[4];
        buffer[7] = buffer[5];
        buffer[4] = u'2';
        buffer[5] = u'0';
    }

    const QStringView digits(buffer, 8);
    const int d = conv::digitsAt(digits, 0, 2);
    const int m = conv::digitsAt(digits, 2, 2);
    if (d < 0 || m < 0)
        return {Result::Invalid, {}};
    if (m < 1 || m > 12)
        return {Result::Invalid, {}};
    if (d < 1 || d > daysInMonth[m - 1])
        return {Result::Invalid, {}};
    // A year with a blank in it (seven or five digits typed) or the year 0000 is
    // no date a database can store.
    if (conv::digitsAt(digits, 4, 4) <= 0)
        return {Result::Invalid, {}};

    const char16_t date[10] = {buffer[0], buffer[1], u'/',       buffer[2], buffer[3],
                               u'/',      buffer[4], buffer[5], buffer[6], buffer[7]};
    return {Result::Valid, QString(reinterpret_cast<const QChar*>(date), 10)};
}

} // namespace vespo
