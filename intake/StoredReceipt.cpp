/*
 * Reads the DIA_ columns of the request stored under a code into a StoredReceipt. A failed query
 * reports its error through the optional out-parameter and yields nullopt, and so does a code that
 * matches no row. Only the first row returned is read.
 */
#include "StoredReceipt.h"

namespace vespo {

std::optional<StoredReceipt> StoredReceipt::load(const Database& db, const QString& code,
                                                 std::optional<DbError>* error)
{
    Query q = db.query(QStringLiteral("SELECT DIA_ESITO, DIA_DATA, DIA_RICEVUTA, DIA_INDIRIZZO, DIA_IDMSG, "
                                      "DIA_OGGETTO, DIA_ANOMALIA FROM A_DATIGENERALI WHERE CODICE_UNIVOCO=?"),
                       {code});
    if (!q.ok()) {
        if (error)
            *error = q.error();
        return std::nullopt;
    }
    // *error is left untouched here, so a caller can tell an unknown code from a failed query.
    if (!q.next())
        return std::nullopt;
    StoredReceipt r;
    r.outcome = q.text(QStringLiteral("DIA_ESITO"));
    r.date = q.text(QStringLiteral("DIA_DATA"));
    r.receipt = q.text(QStringLiteral("DIA_RICEVUTA"));
    r.address = q.text(QStringLiteral("DIA_INDIRIZZO"));
    r.messageId = q.text(QStringLiteral("DIA_IDMSG"));
    r.subject = q.text(QStringLiteral("DIA_OGGETTO"));
    r.anomaly = q.text(QStringLiteral("DIA_ANOMALIA"));
    return r;
}

} // namespace vespo
