#include "AmountFormat.h"

#include <cmath>

#include "Conversions.h"

namespace vespo {

QString AmountFormat::format(double value)
{
    // Round half away from zero on the decimal value, as the amounts are typed.
    const double cents = std::round(value * 100.0);
    QString text = conv::formatNumber(cents / 100.0, 2);
    if (cents == 0)
        text = conv::formatNumber(0.0, 2); // no "-0,00"
    return text;
}

std::optional<double> AmountFormat::parse(const QString& text)
{
    return conv::parseNumber(text);
}

QString AmountFormat::reformat(const QString& text)
{
    if (const auto value = parse(text))
        return format(*value);
    return text;
}

QString AmountFormat::defaultSign(const QString& sign)
{
    return sign.isEmpty() ? QStringLiteral("+") : sign;
}

} // namespace vespo
