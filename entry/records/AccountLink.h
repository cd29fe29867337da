#pragma once

#include <QDateTime>
#include <QString>

#include "Account.h"
#include "Address.h"

namespace vespo {

// One link between an account and another person (B_COLLEGAMENTI), numbered by
// PROG_COL within the account; read, saved and deleted by the account's key and
// number. Conventions for Null as in AnswerSubject.
struct AccountLink
{
    QString request;          // CODICE_UNIVOCO
    QString fiscalCode;       // CF of the subject
    QString vatNumber;        // PIVA of the subject
    QString account;          // NUMERO_RAPPORTO
    int number = 0;           // PROG_COL
    QString kind;             // TIPO_COLLEGAMENTO (code table T_TCOL)
    QDateTime start;          // DATA_INIZIO
    QDateTime end;            // DATA_FINE
    QString personKind;       // TIPOPF: "PF" or "PNF"
    QString linkedFiscalCode; // CF_SC
    QString linkedVatNumber;  // PIVA_SC
    QString firstName;        // NOME
    QString surname;          // COGNOME
    QString companyName;      // DENOMINAZIONEPNF
    Address address;          // SVIA .. SSTATO

    bool operator==(const AccountLink&) const = default;

    AccountKey accountKey() const { return {{request, fiscalCode, vatNumber}, account}; }

    static QString table() { return QStringLiteral("B_COLLEGAMENTI"); }

    template <typename Self, typename Column> static void forEachColumn(Self& l, Column&& column)
    {
        column(QStringLiteral("CODICE_UNIVOCO"), l.request);
        column(QStringLiteral("CF"), l.fiscalCode);
        column(QStringLiteral("PIVA"), l.vatNumber);
        column(QStringLiteral("NUMERO_RAPPORTO"), l.account);
        column(QStringLiteral("PROG_COL"), l.number);
        column(QStringLiteral("TIPO_COLLEGAMENTO"), l.kind);
        column(QStringLiteral("DATA_INIZIO"), l.start);
        column(QStringLiteral("DATA_FINE"), l.end);
        column(QStringLiteral("TIPOPF"), l.personKind);
        column(QStringLiteral("CF_SC"), l.linkedFiscalCode);
        column(QStringLiteral("PIVA_SC"), l.linkedVatNumber);
        column(QStringLiteral("NOME"), l.firstName);
        column(QStringLiteral("COGNOME"), l.surname);
        column(QStringLiteral("DENOMINAZIONEPNF"), l.companyName);
        Address::forEachColumn(l.address, "S", column);
    }
};

} // namespace vespo
