#pragma once

#include <QString>

namespace vespo {

// A street address as the answer tables keep it: street, municipality, province,
// postcode and three-letter state code (the columns xVIA, xCOMUNE, xPROVINCIA, xCAP
// and xSTATO, with R for a residence and S for a seat of business).
struct Address
{
    QString street;
    QString municipality;
    QString province;
    QString postcode;
    QString state;

    bool operator==(const Address&) const = default;

    // The five columns named by their prefix ("R" or "S"), in their stored order.
    template <typename Self, typename Column>
    static void forEachColumn(Self& a, const char* prefix, Column&& column)
    {
        const QString p = QString::fromLatin1(prefix);
        column(p + QStringLiteral("VIA"), a.street);
        column(p + QStringLiteral("COMUNE"), a.municipality);
        column(p + QStringLiteral("PROVINCIA"), a.province);
        column(p + QStringLiteral("CAP"), a.postcode);
        column(p + QStringLiteral("STATO"), a.state);
    }
};

} // namespace vespo
