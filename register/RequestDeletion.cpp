/*
 * Deletes requests from every request table, one transaction per request. deleteSelected() walks
 * the chosen codes and asks about each; it stops at the first empty code, refusal or failure, and
 * requests deleted before that stay deleted. deleteRequest() checks that the request exists in
 * A_DATIGENERALI before deleteRows() clears its tables.
 */
#include "RequestDeletion.h"

#include "Schema.h"

namespace vespo {

RequestDeletion::Outcome RequestDeletion::deleteSelected(const QStringList& codes)
{
    for (const QString& code : codes) {
        // An empty code means no request was selected.
        if (code.isEmpty()) {
            m_dialogs.message(QStringLiteral("Selezionare una richiesta"),
                              QStringLiteral("Indagine non selezionata"), Icon::Information);
            return Outcome::Stopped;
        }
        // Deleting cannot be undone: Enter answers No.
        const Answer answer = m_dialogs.ask(
            QStringLiteral("Sei sicuro di voler eliminare la richiesta numero ") + code +
                QStringLiteral(" ?"),
            QStringLiteral("Conferma eliminazione richiesta"), Buttons::YesNo, Icon::Question, Answer::No);
        if (answer != Answer::Yes)
            return Outcome::Stopped;
        if (auto error = deleteRequest(m_db, code)) {
            m_dialogs.message(QStringLiteral("Errore nell'eliminazione della richiesta ") + code +
                                  QStringLiteral(": ") + error->describe(),
                              programTitle(), Icon::Critical);
            return Outcome::Failed;
        }
    }
    return Outcome::Done;
}

std::optional<DbError> RequestDeletion::deleteRequest(Database& db, const QString& code, bool* existed)
{
    // The existence check and the deletes run in one transaction, which is committed only after
    // every table has been cleared.
    Transaction transaction(db);
    if (transaction.error())
        return transaction.error();
    Query q = db.query(QStringLiteral("SELECT COUNT(*) FROM A_DATIGENERALI WHERE CODICE_UNIVOCO=?"), {code});
    if (!q.ok())
        return q.error();
    const bool found = q.next() && q.value(0).toInt() > 0;
    if (existed)
        *existed = found;
    // A missing request is not an error: nothing is deleted, and existed, when asked for, is
    // false.
    if (!found)
        return std::nullopt;
    if (auto error = deleteRows(db, code))
        return error;
    return transaction.commit();
}

std::optional<DbError> RequestDeletion::deleteRows(Database& db, const QString& code)
{
    // The first failing table ends the loop; its error is returned and later tables are not
    // touched.
    for (const QString& table : Schema::requestTables())
        if (auto error = db.exec(
                QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE CODICE_UNIVOCO=?"), {code}))
            return error;
    return std::nullopt;
}

} // namespace vespo
