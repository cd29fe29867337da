#pragma once

#include <QString>

#include "Account.h"
#include "Movement.h"

namespace vespo {

// One transaction of an account (B_OPERAZIONI), numbered by PROG_OPE. It is saved
// by its account's key and number, but listed, read and deleted by request,
// account number and number: the list of an account shows the transactions of
// every subject holding an account of that number, and numbering runs over them
// all, so those three find one row.
struct AccountTransaction : Movement
{
    QString request;    // CODICE_UNIVOCO
    QString fiscalCode; // CF of the subject
    QString vatNumber;  // PIVA of the subject
    QString account;    // NUMERO_RAPPORTO

    AccountTransaction() { extraAccountCode = QStringLiteral("1"); }

    bool operator==(const AccountTransaction&) const = default;

    AccountKey accountKey() const { return {{request, fiscalCode, vatNumber}, account}; }

    static QString table() { return QStringLiteral("B_OPERAZIONI"); }

    template <typename Self, typename Column> static void forEachColumn(Self& t, Column&& column)
    {
        column(QStringLiteral("CODICE_UNIVOCO"), t.request);
        column(QStringLiteral("CF"), t.fiscalCode);
        column(QStringLiteral("PIVA"), t.vatNumber);
        column(QStringLiteral("NUMERO_RAPPORTO"), t.account);
        Movement::forEachMovementColumn(t, QStringLiteral("PROG_OPE"), column);
    }
};

} // namespace vespo
