#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

namespace vespo {

// What account transactions and off-account transactions have in common: their
// progressive number and the columns after it, which the two tables share in the
// same order.
struct Movement
{
    int number = 0;               // PROG_OPE or PROG_OPX
    QString extraAccountCode;     // CODICE_EXTRACONTO: "1" account, "0" off-account
    QString kind;                 // CODICE_INDAGINE (code table T_INDAGINI)
    QDateTime bookingDate;        // DATA_REGISTRAZIONE; invalid: Null, the zero date: empty
    QDateTime valueDate;          // DATA_VALUTA; the same
    QString description;          // DESCRIZIONE
    QString sign;                 // SEGNO: "+" or "-"
    std::optional<double> amount; // IMPORTO, not negative; none: Null
    QString currency;             // DIVISA
    QString executorFiscalCode;   // CF_ESECUTORE
    QString executorFirstName;    // NOME_ESECUTORE
    QString executorSurname;      // COGNOME_ESECUTORE

    bool operator==(const Movement&) const = default;

    // The numbering column, named by the table, and the columns after it.
    template <typename Self, typename Column>
    static void forEachMovementColumn(Self& m, const QString& numberColumn, Column&& column)
    {
        column(numberColumn, m.number);
        column(QStringLiteral("CODICE_EXTRACONTO"), m.extraAccountCode);
        column(QStringLiteral("CODICE_INDAGINE"), m.kind);
        column(QStringLiteral("DATA_REGISTRAZIONE"), m.bookingDate);
        column(QStringLiteral("DATA_VALUTA"), m.valueDate);
        column(QStringLiteral("DESCRIZIONE"), m.description);
        column(QStringLiteral("SEGNO"), m.sign);
        column(QStringLiteral("IMPORTO"), m.amount);
        column(QStringLiteral("DIVISA"), m.currency);
        column(QStringLiteral("CF_ESECUTORE"), m.executorFiscalCode);
        column(QStringLiteral("NOME_ESECUTORE"), m.executorFirstName);
        column(QStringLiteral("COGNOME_ESECUTORE"), m.executorSurname);
    }
};

} // namespace vespo
