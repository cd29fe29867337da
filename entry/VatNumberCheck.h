#pragma once

#include <QString>

namespace vespo {

// The check digit of an Italian VAT number (partita IVA), which is also the fiscal
// code of a legal person: eleven digits, the last computed from the first ten
// (digits in odd positions added, digits in even positions doubled with 9
// subtracted above 9, then the complement to ten of the sum's last digit).
class VatNumberCheck
{
  public:
    enum class Result
    {
        Valid,
        NotElevenDigits,
        WrongCheckDigit
    };

    static Result check(const QString& text);
    // The check digit of the first ten digits; a blank when they are not ten digits.
    static QChar checkDigit(const QString& text);
};

} // namespace vespo
