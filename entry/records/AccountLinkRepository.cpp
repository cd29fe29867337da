/*
 * Maps link operations onto AnswerRows for B_COLLEGAMENTI. A row is found by its account's four
 * key columns plus PROG_COL. New links get their number through ProgressiveNumber's links
 * numbering, while upsert keeps the number the link already carries.
 */
#include "AccountLinkRepository.h"

#include "RecordValues.h"

namespace vespo {

namespace {

const QStringList accountColumns{QStringLiteral("CODICE_UNIVOCO"), QStringLiteral("CF"),
                                 QStringLiteral("PIVA"), QStringLiteral("NUMERO_RAPPORTO")};
// The key of one link is its account's columns followed by its number, in the same order as
// accountValues and remove supply the values.
const QStringList keyColumns = accountColumns + QStringList{QStringLiteral("PROG_COL")};

QVariantList accountValues(const AccountKey& key)
{
    return {key.subject.request, key.subject.fiscalCode, key.subject.vatNumber, key.number};
}

} // namespace

AccountLinkRepository::AccountLinkRepository(Database& db)
    : m_rows(db, AccountLink::table(), records::columnsOf<AccountLink>())
{
}

Fetched<std::optional<AccountLink>> AccountLinkRepository::load(const AccountKey& account, int number) const
{
    // Request, account number and link number are always matched. CF and PIVA join the condition
    // only when not blank, so a blank one matches any stored value.
    QStringList columns{QStringLiteral("CODICE_UNIVOCO")};
    QVariantList values{account.subject.request};
    if (!account.subject.fiscalCode.trimmed().isEmpty()) {
        columns << QStringLiteral("CF");
        values << account.subject.fiscalCode;
    }
    if (!account.subject.vatNumber.trimmed().isEmpty()) {
        columns << QStringLiteral("PIVA");
        values << account.subject.vatNumber;
    }
    columns << QStringLiteral("NUMERO_RAPPORTO") << QStringLiteral("PROG_COL");
    values << account.number << number;
    return records::firstOf<AccountLink>(m_rows.select(columns, values));
}

Fetched<QList<AccountLink>> AccountLinkRepository::list(const AccountKey& account) const
{
    // Unlike load, every account column is matched here, blank CF or PIVA included, and rows come
    // back sorted by link number.
    return records::recordsOf<AccountLink>(
        m_rows.select(accountColumns, accountValues(account), {QStringLiteral("PROG_COL")}));
}

std::optional<DbError> AccountLinkRepository::upsert(const AccountLink& link)
{
    return m_rows.upsert(keyColumns, records::valuesOf(link));
}

std::optional<DbError> AccountLinkRepository::remove(const AccountKey& account, int number)
{
    return m_rows.remove(keyColumns, accountValues(account) << number);
}

Fetched<int> AccountLinkRepository::nextNumber(const AccountKey& account) const
{
    // The numbering takes its group values from a full row, so the account's key is first turned
    // into a link row.
    return m_rows.nextNumber(ProgressiveNumber::links(),
                             records::valuesOf(records::rowOfAccount<AccountLink>(account)));
}

ProgressiveNumber::Result AccountLinkRepository::add(const AccountLink& link)
{
    return m_rows.add(ProgressiveNumber::links(), records::valuesOf(link));
}

} // namespace vespo
