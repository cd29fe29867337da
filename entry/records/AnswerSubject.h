#pragma once

#include <QDateTime>
#include <QString>

#include "Address.h"

namespace vespo {

// Which subject of which request's answer: B_SOGGETTI rows are read, saved and
// deleted by these three.
struct SubjectKey
{
    QString request;    // CODICE_UNIVOCO
    QString fiscalCode; // CF
    QString vatNumber;  // PIVA

    bool operator==(const SubjectKey&) const = default;
};

// One subject of an answer (B_SOGGETTI): a natural ("PF") or legal ("PNF") person to
// whom the reported accounts and off-account transactions belong. Loading a request
// starts the answer with its requested subjects.
//
// Text reads Null as empty text and is always written as text; an invalid date
// stands for Null and the zero date for an empty date, as the screens store it.
struct AnswerSubject
{
    QString request;           // CODICE_UNIVOCO
    QString kind;              // TIPO: "PF" or "PNF"
    QString fiscalCode;        // CF
    QString vatNumber;         // PIVA
    QString firstName;         // NOME
    QString surname;           // COGNOME
    QString companyName;       // DENOMINAZIONEPNF
    QDateTime birthDate;       // DATA_NASCITA
    QString birthMunicipality; // COMUNE_NASCITA
    QString birthState;        // STATO_NASCITA
    Address residence;         // RVIA .. RSTATO
    Address seat;              // SVIA .. SSTATO: seat of business
    QString branch;            // CAB_SPORTELLO
    QString businessBranch;    // RAMO_ATTIVITA (code table T_RAMO)
    QString businessSector;    // SETTORE_ATTIVITA

    bool operator==(const AnswerSubject&) const = default;

    SubjectKey key() const { return {request, fiscalCode, vatNumber}; }

    static QString table() { return QStringLiteral("B_SOGGETTI"); }

    // Every column of the table in its stored order, with the member that holds it.
    template <typename Self, typename Column> static void forEachColumn(Self& s, Column&& column)
    {
        column(QStringLiteral("CODICE_UNIVOCO"), s.request);
        column(QStringLiteral("TIPO"), s.kind);
        column(QStringLiteral("CF"), s.fiscalCode);
        column(QStringLiteral("PIVA"), s.vatNumber);
        column(QStringLiteral("NOME"), s.firstName);
        column(QStringLiteral("COGNOME"), s.surname);
        column(QStringLiteral("DENOMINAZIONEPNF"), s.companyName);
        column(QStringLiteral("DATA_NASCITA"), s.birthDate);
        column(QStringLiteral("COMUNE_NASCITA"), s.birthMunicipality);
        column(QStringLiteral("STATO_NASCITA"), s.birthState);
        Address::forEachColumn(s.residence, "R", column);
        Address::forEachColumn(s.seat, "S", column);
        column(QStringLiteral("CAB_SPORTELLO"), s.branch);
        column(QStringLiteral("RAMO_ATTIVITA"), s.businessBranch);
        column(QStringLiteral("SETTORE_ATTIVITA"), s.businessSector);
    }
};

} // namespace vespo
