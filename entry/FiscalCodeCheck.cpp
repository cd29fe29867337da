/*
 * Computes the check character of a fiscal code from its first fifteen characters, after
 * upper-casing it and padding or cutting it to sixteen; check compares that character with the
 * sixteenth.
 */
#include "FiscalCodeCheck.h"

namespace vespo {

namespace {

// Odd positions: the values of 0-9 (equal to A-J), then K to Z.
constexpr int oddDigitOrFirstTen[10] = {1, 0, 5, 7, 9, 13, 15, 17, 19, 21};
constexpr int oddFromK[16] = {2, 4, 18, 20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23};

int evenValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'Z')
        return u - u'A';
    return 0;
}

int oddValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return oddDigitOrFirstTen[u - u'0'];
    if (u >= u'A' && u <= u'J')
        return oddDigitOrFirstTen[u - u'A'];
    if (u >= u'K' && u <= u'Z')
        return oddFromK[u - u'K'];
    return 0;
}

QString normalised(const QString& text)
{
    // A short code is padded with spaces, which score 0, so "ab" is checked as "AB" followed by
    // fourteen blanks.
    return text.toUpper().leftJustified(16, QLatin1Char(' '), true);
}

QChar computed(const QString& code)
{
    int sum = 0;
    for (int i = 0; i < 15; ++i)
        sum += (i % 2 == 0) ? oddValue(code[i]) : evenValue(code[i]); // index 0 is position 1, odd
    // The values of odd and even positions are summed and taken mod 26: a sum of 27 gives 'B'.
    return QChar(u'A' + sum % 26);
}

} // namespace

QChar FiscalCodeCheck::checkCharacter(const QString& text)
{
    return computed(normalised(text));
}

int FiscalCodeCheck::check(const QString& text)
{
    const QString code = normalised(text);
    const QChar expected = computed(code);
    // A mismatch returns a letter's code, 65 to 90, so it is never 0.
    return code[15] == expected ? 0 : expected.unicode();
}

} // namespace vespo
