#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

#include "AnswerSubject.h"
#include "Balance.h"

namespace vespo {

// Which account of which subject: B_RAPPORTI rows are read, saved and deleted by
// the subject's key and the account number. Links are found by it too.
struct AccountKey
{
    SubjectKey subject;
    QString number; // NUMERO_RAPPORTO

    bool operator==(const AccountKey&) const = default;
};

// One account of an answer subject (B_RAPPORTI), with its opening and closing
// balances. Conventions for Null as in AnswerSubject; an amount without value is Null.
struct Account
{
    QString request;                     // CODICE_UNIVOCO
    QString fiscalCode;                  // CF of the subject
    QString vatNumber;                   // PIVA of the subject
    QString number;                      // NUMERO_RAPPORTO
    QString kind;                        // TIPO_RAPPORTO (code table T_TRAP)
    QString currency;                    // DIVISA
    QDateTime opened;                    // DATA_ACCENSIONE
    QDateTime closed;                    // DATA_ESTINZIONE
    QDateTime changed;                   // DATA_VARIAZIONE
    QString changeDescription;           // DES_VARIAZIONE
    QString branch;                      // CAB_SPORTELLO
    Balance opening;                     // SI_...
    Balance closing;                     // SF_...
    QString furtherSign;                 // RAP_SEGNO
    std::optional<double> furtherAmount; // RAP_IMPORTO
    QString nature;                      // RAP_DES: description of the account's nature

    bool operator==(const Account&) const = default;

    SubjectKey subject() const { return {request, fiscalCode, vatNumber}; }
    AccountKey key() const { return {subject(), number}; }

    static QString table() { return QStringLiteral("B_RAPPORTI"); }

    template <typename Self, typename Column> static void forEachColumn(Self& a, Column&& column)
    {
        column(QStringLiteral("CODICE_UNIVOCO"), a.request);
        column(QStringLiteral("CF"), a.fiscalCode);
        column(QStringLiteral("PIVA"), a.vatNumber);
        column(QStringLiteral("NUMERO_RAPPORTO"), a.number);
        column(QStringLiteral("TIPO_RAPPORTO"), a.kind);
        column(QStringLiteral("DIVISA"), a.currency);
        column(QStringLiteral("DATA_ACCENSIONE"), a.opened);
        column(QStringLiteral("DATA_ESTINZIONE"), a.closed);
        column(QStringLiteral("DATA_VARIAZIONE"), a.changed);
        column(QStringLiteral("DES_VARIAZIONE"), a.changeDescription);
        column(QStringLiteral("CAB_SPORTELLO"), a.branch);
        Balance::forEachColumn(a.opening, "SI", column);
        Balance::forEachColumn(a.closing, "SF", column);
        column(QStringLiteral("RAP_SEGNO"), a.furtherSign);
        column(QStringLiteral("RAP_IMPORTO"), a.furtherAmount);
        column(QStringLiteral("RAP_DES"), a.nature);
    }
};

} // namespace vespo
