#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

namespace vespo {

// An account balance at a booking date: the columns xx_DATA_CONTABILE, xx_DIVISA,
// xx_IMPORTO and xx_SEGNO, with SI for the opening and SF for the closing balance.
struct Balance
{
    QDateTime bookingDate;        // invalid: Null; the zero date: an empty date
    QString currency;             // three-letter code
    std::optional<double> amount; // none: Null
    QString sign;                 // "+" or "-"

    bool operator==(const Balance&) const = default;

    template <typename Self, typename Column>
    static void forEachColumn(Self& b, const char* prefix, Column&& column)
    {
        const QString p = QString::fromLatin1(prefix);
        column(p + QStringLiteral("_DATA_CONTABILE"), b.bookingDate);
        column(p + QStringLiteral("_DIVISA"), b.currency);
        column(p + QStringLiteral("_IMPORTO"), b.amount);
        column(p + QStringLiteral("_SEGNO"), b.sign);
    }
};

} // namespace vespo
