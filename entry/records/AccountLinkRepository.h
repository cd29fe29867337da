#pragma once

#include <optional>

#include <QList>

#include "AccountLink.h"
#include "AnswerRows.h"
#include "Fetched.h"
#include "ProgressiveNumber.h"

namespace vespo {

// Reads and writes the links of the accounts (B_COLLEGAMENTI).
class AccountLinkRepository
{
  public:
    explicit AccountLinkRepository(Database& db);

    // A blank fiscal code or VAT number of the subject matches any, as links have
    // always been read.
    Fetched<std::optional<AccountLink>> load(const AccountKey& account, int number) const;
    // The links of an account, by number.
    Fetched<QList<AccountLink>> list(const AccountKey& account) const;
    // Changes the link stored under its account's key and number, or adds it with
    // its own number (for rows that carry theirs); new rows go through add().
    std::optional<DbError> upsert(const AccountLink& link);
    std::optional<DbError> remove(const AccountKey& account, int number);

    // The number a new link of the account would take now; add() gives the number
    // it is stored with.
    Fetched<int> nextNumber(const AccountKey& account) const;
    // Adds the link with the next number of its account, ignoring its own.
    ProgressiveNumber::Result add(const AccountLink& link);

  private:
    AnswerRows m_rows;
};

} // namespace vespo
