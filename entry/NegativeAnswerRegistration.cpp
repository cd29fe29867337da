/*
 * Records a negative answer in one write transaction: the header is written first, which also
 * tells whether the request row exists, then the two existence flags, then the commit.
 */
#include "NegativeAnswerRegistration.h"

#include "Database.h"

namespace vespo {

NegativeAnswerRegistration::Result NegativeAnswerRegistration::run(const QString& request,
                                                                   const QString& requestType,
                                                                   bool noAccounts, bool noOffAccount,
                                                                   const AnswerHeader& header)
{
    // Documentation requests are turned away before any transaction is opened.
    if (requestType == documentationType())
        return {Outcome::Ignored, std::nullopt};
    const auto failed = [](const DbError& error) { return Result{Outcome::Failed, error}; };

    Transaction transaction(m_db, Transaction::Kind::Writing);
    if (transaction.error())
        return failed(*transaction.error());
    bool found = false;
    if (auto error = writeAnswerHeader(m_db, request, header, HeaderColumns::DateAndNumber, &found))
        return failed(*error);
    // With no request row, this returns before the flag update and without a commit.
    if (!found)
        return {Outcome::NotFound, std::nullopt};
    // A ticked box writes "0": noAccounts true and noOffAccount false give ESISTONO_RAPPORTI "0"
    // and ESISTONO_OEXTRA "1".
    const auto flag = [](bool none) { return none ? QStringLiteral("0") : QStringLiteral("1"); };
    if (auto error = m_db.exec(QStringLiteral("UPDATE A_DATIGENERALI SET ESISTONO_RAPPORTI=?, "
                                              "ESISTONO_OEXTRA=? WHERE CODICE_UNIVOCO=?"),
                               {flag(noAccounts), flag(noOffAccount), request}))
        return failed(*error);
    if (auto error = transaction.commit())
        return failed(*error);
    return {Outcome::Registered, std::nullopt};
}

} // namespace vespo
