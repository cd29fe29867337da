#pragma once

#include <QString>

namespace vespo {

// The fields of the account transactions tab as typed, by control name.
struct AccountTransactionForm
{
    QString number;             // tope(0), shown only
    QString registrationDate;   // tope(1)
    QString valueDate;          // tope(2)
    QString currency;           // FDivisa4
    QString amount;             // tope(4)
    QString sign;               // tope(5)
    QString kindCode;           // tope(6), written by the type list cmb(3)
    QString executorFiscalCode; // tope(7)
    QString executorFirstName;  // tope(8)
    QString executorSurname;    // tope(9)
    QString description;        // tope(10)

    bool operator==(const AccountTransactionForm&) const = default;
};

} // namespace vespo
