#pragma once

#include <optional>

#include <QList>

#include "AccountTransaction.h"
#include "AnswerRows.h"
#include "Fetched.h"
#include "ProgressiveNumber.h"

namespace vespo {

// Reads and writes the transactions of the accounts (B_OPERAZIONI).
class AccountTransactionRepository
{
  public:
    explicit AccountTransactionRepository(Database& db);

    Fetched<std::optional<AccountTransaction>> load(const QString& request, const QString& account,
                                                    int number) const;
    // The transactions of every subject's account of that number, by number.
    Fetched<QList<AccountTransaction>> list(const QString& request, const QString& account) const;
    // Changes the transaction stored under its account's key and number, or adds it
    // with its own number (for rows that carry theirs); new rows go through add().
    std::optional<DbError> upsert(const AccountTransaction& transaction);
    std::optional<DbError> remove(const QString& request, const QString& account, int number);

    // The number a new transaction of the account would take now, to show while it
    // is being entered; add() gives the number it is stored with.
    Fetched<int> nextNumber(const AccountKey& account) const;
    // Adds the transaction with the next number of its account, ignoring its own.
    ProgressiveNumber::Result add(const AccountTransaction& transaction);

  private:
    AnswerRows m_rows;
};

} // namespace vespo
