/*
 * Computes the last digit of an eleven-digit VAT number from its first ten digits, and checks a
 * typed number against it.
 */
#include "VatNumberCheck.h"

namespace vespo {

namespace {

bool digitsOnly(const QString& text)
{
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

QChar VatNumberCheck::checkDigit(const QString& text)
{
    const QString first = text.left(10);
    if (first.size() != 10 || !digitsOnly(first))
        return QLatin1Char(' ');
    int sum = 0;
    for (int i = 0; i < 10; ++i) {
        int d = first.at(i).unicode() - u'0';
        // Odd indexes are the even positions when counting from one, so these digits are doubled:
        // 7 becomes 14, then 5.
        if (i % 2 == 1) {
            d *= 2;
            if (d > 9)
                d -= 9;
        }
        sum += d;
    }
    // The outer modulo turns a complement of ten into 0, so a sum of 30 gives '0' and a sum of 27
    // gives '3'.
    return QChar(u'0' + (10 - sum % 10) % 10);
}

VatNumberCheck::Result VatNumberCheck::check(const QString& text)
{
    if (text.size() != 11 || !digitsOnly(text))
        return Result::NotElevenDigits;
    return text.at(10) == checkDigit(text) ? Result::Valid : Result::WrongCheckDigit;
}

} // namespace vespo
