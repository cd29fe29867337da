/*
 * Maps transaction operations onto AnswerRows for B_OPERAZIONI under two keys. Reads, lists and
 * deletes match only request, account number and PROG_OPE, while upsert also matches the subject's
 * CF and PIVA. New rows are numbered through ProgressiveNumber's transactions numbering.
 */
#include "AccountTransactionRepository.h"

#include "RecordValues.h"

namespace vespo {

namespace {

const QStringList listColumns{QStringLiteral("CODICE_UNIVOCO"), QStringLiteral("NUMERO_RAPPORTO")};
// CF and PIVA are left out, so one number under a request and account number picks out a row
// whichever subject holds the account.
const QStringList readColumns = listColumns + QStringList{QStringLiteral("PROG_OPE")};
const QStringList saveColumns{QStringLiteral("CODICE_UNIVOCO"), QStringLiteral("CF"), QStringLiteral("PIVA"),
                              QStringLiteral("NUMERO_RAPPORTO"), QStringLiteral("PROG_OPE")};

} // namespace

AccountTransactionRepository::AccountTransactionRepository(Database& db)
    : m_rows(db, AccountTransaction::table(), records::columnsOf<AccountTransaction>())
{
}

Fetched<std::optional<AccountTransaction>>
AccountTransactionRepository::load(const QString& request, const QString& account, int number) const
{
    return records::firstOf<AccountTransaction>(m_rows.select(readColumns, {request, account, number}));
}

Fetched<QList<AccountTransaction>> AccountTransactionRepository::list(const QString& request,
                                                                      const QString& account) const
{
    return records::recordsOf<AccountTransaction>(
        m_rows.select(listColumns, {request, account}, {QStringLiteral("PROG_OPE")}));
}

std::optional<DbError> AccountTransactionRepository::upsert(const AccountTransaction& transaction)
{
    // Saving matches CF and PIVA as well, so an existing row is updated only when it belongs to
    // the same subject; otherwise a new row is inserted beside it.
    return m_rows.upsert(saveColumns, records::valuesOf(transaction));
}

std::optional<DbError> AccountTransactionRepository::remove(const QString& request, const QString& account,
                                                            int number)
{
    // Deletes every row that matches the three columns, whatever its subject.
    return m_rows.remove(readColumns, {request, account, number});
}

Fetched<int> AccountTransactionRepository::nextNumber(const AccountKey& account) const
{
    return m_rows.nextNumber(ProgressiveNumber::transactions(),
                             records::valuesOf(records::rowOfAccount<AccountTransaction>(account)));
}

ProgressiveNumber::Result AccountTransactionRepository::add(const AccountTransaction& transaction)
{
    return m_rows.add(ProgressiveNumber::transactions(), records::valuesOf(transaction));
}

} // namespace vespo
