#pragma once

#include <optional>

#include "AnswerHeader.h"
#include "DbError.h"

namespace vespo {

class Database;

// Records a negative answer on the request row: whether accounts and off-account
// transactions exist (the two boxes "NON esistono ..."), the response date and
// number, in one transaction. No response file is written here.
class NegativeAnswerRegistration
{
  public:
    enum class Outcome
    {
        Registered,
        Ignored,  // a request for further documentation has no negative answer
        NotFound, // the request row is not there: nothing to say
        Failed,
    };

    struct Result
    {
        Outcome outcome = Outcome::Failed;
        std::optional<DbError> error;
    };

    explicit NegativeAnswerRegistration(Database& db) : m_db(db) {}

    // noAccounts, noOffAccount: the boxes RADG34 and RADG35 ticked.
    Result run(const QString& request, const QString& requestType, bool noAccounts, bool noOffAccount,
               const AnswerHeader& header);

    static QString documentationType() { return QStringLiteral("4"); }

  private:
    Database& m_db;
};

} // namespace vespo
