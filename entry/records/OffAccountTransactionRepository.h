#pragma once

#include <optional>

#include <QList>

#include "AnswerRows.h"
#include "Fetched.h"
#include "OffAccountTransaction.h"
#include "ProgressiveNumber.h"

namespace vespo {

// Reads and writes the off-account transactions of the answer subjects (B_OEXTRA).
class OffAccountTransactionRepository
{
  public:
    explicit OffAccountTransactionRepository(Database& db);

    Fetched<std::optional<OffAccountTransaction>> load(const QString& request, int number) const;
    // The off-account transactions of every subject of a request, by number.
    Fetched<QList<OffAccountTransaction>> list(const QString& request) const;
    // Those of one subject, by number.
    Fetched<QList<OffAccountTransaction>> list(const SubjectKey& subject) const;
    // Changes the transaction stored under its subject's key and number, or adds it
    // with its own number (for rows that carry theirs); new rows go through add().
    std::optional<DbError> upsert(const OffAccountTransaction& transaction);
    std::optional<DbError> remove(const SubjectKey& subject, int number);

    // The number a new off-account transaction of the subject would take now;
    // add() gives the number it is stored with.
    Fetched<int> nextNumber(const SubjectKey& subject) const;
    // Adds the transaction with the next number, ignoring its own.
    ProgressiveNumber::Result add(const OffAccountTransaction& transaction);

  private:
    AnswerRows m_rows;
};

} // namespace vespo
