#pragma once

#include <optional>

#include <QList>

#include "Account.h"
#include "AnswerRows.h"
#include "Fetched.h"

namespace vespo {

// Reads and writes the accounts of the answer subjects (B_RAPPORTI).
class AccountRepository
{
  public:
    explicit AccountRepository(Database& db);

    Fetched<std::optional<Account>> load(const AccountKey& key) const;
    // The accounts of a subject, by account number.
    Fetched<QList<Account>> list(const SubjectKey& subject) const;
    // Changes the account stored under its key, or adds it. An account saved with a
    // changed number is a new account beside the old one.
    std::optional<DbError> upsert(const Account& account);
    // Removes the account alone: its transactions and links stay in their tables.
    std::optional<DbError> remove(const AccountKey& key);

  private:
    AnswerRows m_rows;
};

} // namespace vespo
