#pragma once

#include <optional>

#include <QString>

namespace vespo {

// The amount format "###,###,##0.00" with the Italian separators: thousands
// grouped with ".", two decimals after ",". 1234,5 shows as 1.234,50.
class AmountFormat
{
  public:
    static QString format(double value);

    // A typed amount in the Italian form ("1.234,5", "1234,5", "-3", "+12"); text
    // that is no amount gives nothing. A dot is read only as a thousands separator
    // in its proper places, so "1234.5" is no amount (rather than 12345).
    static std::optional<double> parse(const QString& text);

    // The text of an amount field when it is left: formatted when it reads as an
    // amount, unchanged otherwise (an empty text stays empty).
    static QString reformat(const QString& text);

    // The sign of a transaction when its amount field is left: "+" when empty.
    static QString defaultSign(const QString& sign);
};

} // namespace vespo
