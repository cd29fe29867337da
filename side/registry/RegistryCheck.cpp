/*
 * Runs the registry cross-check over a list of request codes. It opens the registry, then for each
 * code reads the financial operator and subject codes from the local database and asks the
 * registry about that subject. Each decided item goes to the callback, and the counters in Result
 * are updated. The first database or registry failure ends the run and is returned in
 * Result.error.
 */
#include "RegistryCheck.h"

#include "CustomerRegistry.h"
#include "DebugLog.h"

namespace vespo {

RegistryCheck::RegistryCheck(const Database& db, RegistrySource source)
    : m_db(db), m_source(std::move(source))
{
}

QString RegistryCheck::errorMessage(const DbError& error) const
{
    return QStringLiteral("Controllo Anagrafiche - Connessione: ") +
           DebugLog::maskPasswords(m_source.connection) + QStringLiteral("\r Errore Num: ") + error.number +
           QLatin1Char(' ') + DebugLog::maskPasswords(error.text);
}

RegistryCheck::Result RegistryCheck::run(const QStringList& codes,
                                         const std::function<void(const Item&)>& each)
{
    Result result;
    DbError openError;
    auto registry = CustomerRegistry::open(m_source, &openError);
    // An open failure returns before total is set, so total stays 0 and no item is handed over.
    if (!registry) {
        result.error = openError;
        return result;
    }
    result.total = int(codes.size());
    // The request's financial operator and its first subject, in one look-up.
    Statement request =
        m_db.prepare(QStringLiteral("SELECT g.CF_OPERATORE_FINANZIARIO, s.CF, s.PIVA FROM A_DATIGENERALI g "
                                    "LEFT JOIN A_SOGGETTI s ON s.CODICE_UNIVOCO = g.CODICE_UNIVOCO "
                                    "WHERE g.CODICE_UNIVOCO = ?"));
    for (const QString& code : codes) {
        Item item{code, false, false};
        if (!request.exec({code})) {
            result.error = request.error();
            return result;
        }
        CustomerRegistry::Subject subject;
        // Only the first joined row is read. An unknown request gives no row. A request with no
        // subject gives null CF and PIVA, which become empty texts and so count as without codes.
        const bool known = request.next();
        if (known)
            subject = {request.value(1).toString(), request.value(2).toString(), request.value(0).toString()};
        // The statement is finished before it runs for the next code. Its state is checked only
        // afterwards.
        request.finish();
        if (!request.ok()) {
            result.error = request.error();
            return result;
        }
        if (!known || !registry->searchable(subject)) {
            item.withoutCodes = true;
        } else {
            const auto found = registry->contains(subject);
            if (!found) {
                // The run stops here with total still equal to the whole list, so total can exceed
                // found plus notFound.
                result.error = registry->error();
                return result;
            }
            item.found = *found;
        }
        // Items without codes are also counted as not found. So found + notFound equals the number
        // of items handed over, and withoutCodes is a subset of notFound.
        if (item.found)
            ++result.found;
        else
            ++result.notFound;
        if (item.withoutCodes)
            ++result.withoutCodes;
        each(item);
    }
    return result;
}

} // namespace vespo
