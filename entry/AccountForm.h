#pragma once

#include <QString>

namespace vespo {

// The fields of the accounts tab as typed, by control name. The currency codes
// are the values of the three currency pickers.
struct AccountForm
{
    QString number;            // trap(1)
    QString typeCode;          // trap(2), written by the type list cmb(2)
    QString currency;          // FDivisa1
    QString branch;            // trap(4)
    QString opened;            // trap(5)
    QString closed;            // trap(6)
    QString changed;           // trap(7)
    QString changeDescription; // trap(8)
    QString openingDate;       // trap(9)
    QString openingCurrency;   // FDivisa2
    QString openingAmount;     // trap(11)
    QString openingSign;       // trap(12)
    QString closingDate;       // trap(13)
    QString closingCurrency;   // FDivisa3
    QString closingAmount;     // trap(15)
    QString closingSign;       // trap(16)
    QString furtherAmount;     // trap(17)
    QString furtherSign;       // trap(18)
    QString description;       // trap(19)

    bool operator==(const AccountForm&) const = default;
};

} // namespace vespo
