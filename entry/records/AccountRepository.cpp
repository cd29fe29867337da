/*
 * Maps account operations onto AnswerRows for B_RAPPORTI. Rows are keyed by request, CF, PIVA and
 * account number, and a subject's accounts share the first three.
 */
#include "AccountRepository.h"

#include "RecordValues.h"

namespace vespo {

namespace {

const QStringList subjectColumns{QStringLiteral("CODICE_UNIVOCO"), QStringLiteral("CF"),
                                 QStringLiteral("PIVA")};
// The order matters: keyValues gives the values in this same order, and upsert reads them from the
// row by these names.
const QStringList keyColumns = subjectColumns + QStringList{QStringLiteral("NUMERO_RAPPORTO")};

QVariantList subjectValues(const SubjectKey& key)
{
    return {key.request, key.fiscalCode, key.vatNumber};
}

QVariantList keyValues(const AccountKey& key)
{
    return subjectValues(key.subject) << key.number;
}

} // namespace

AccountRepository::AccountRepository(Database& db)
    : m_rows(db, Account::table(), records::columnsOf<Account>())
{
}

Fetched<std::optional<Account>> AccountRepository::load(const AccountKey& key) const
{
    return records::firstOf<Account>(m_rows.select(keyColumns, keyValues(key)));
}

Fetched<QList<Account>> AccountRepository::list(const SubjectKey& subject) const
{
    // All three subject columns are matched exactly, blank ones included, unlike link loading. The
    // accounts come back sorted by account number.
    return records::recordsOf<Account>(
        m_rows.select(subjectColumns, subjectValues(subject), {QStringLiteral("NUMERO_RAPPORTO")}));
}

std::optional<DbError> AccountRepository::upsert(const Account& account)
{
    return m_rows.upsert(keyColumns, records::valuesOf(account));
}

std::optional<DbError> AccountRepository::remove(const AccountKey& key)
{
    return m_rows.remove(keyColumns, keyValues(key));
}

} // namespace vespo
