#pragma once

#include <QString>

namespace vespo {

// One thing found wrong in a response about to be written, with where it is.
struct ResponseProblem
{
    enum class Severity
    {
        Error,  // the authority is likely to refuse the response
        Warning // worth a look, the response may be right
    };
    enum class Kind
    {
        Date,               // not a real calendar date
        FiscalCode,         // a natural person's fiscal code with a wrong check character
        VatNumber,          // not 11 digits, or a wrong check digit
        MissingAmount,      // an amount the document needs is not recorded
        UnknownCode,        // a code missing from its code table
        EmptyCodeTable,     // the code table is empty: its codes could not be checked
        OpenedAfterClosing, // an account opened after its closing date
        OutsidePeriod       // a transaction outside the investigation period
    };

    Severity severity = Severity::Error;
    Kind kind = Kind::Date;
    QString request;     // CODICE_UNIVOCO
    QString subject;     // fiscal code, VAT number or name of the subject; empty for the request itself
    QString account;     // NUMERO_RAPPORTO
    QString transaction; // the transaction's number ("3", or "extraconto 3")
    QString element;     // the document's element that carries the value
    QString message;     // in Italian

    bool isError() const { return severity == Severity::Error; }
    QString severityText() const { return isError() ? QStringLiteral("Errore") : QStringLiteral("Avviso"); }
    // "soggetto X, rapporto Y, operazione n. Z", or "dati della richiesta".
    QString where() const;
};

} // namespace vespo
