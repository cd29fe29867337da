#pragma once

#include <functional>
#include <optional>

#include <QStringList>

#include "Database.h"
#include "RegistrySource.h"

namespace vespo {

// The cross-check of a request list against the customer registry
// (ControllaAnaTarsel): each request's first subject is looked up; a customer makes
// the request "OK", anyone else "RN" (a negative answer is enough). The registry is
// opened for the check and closed at its end. Nothing is written.
class RegistryCheck
{
  public:
    struct Item
    {
        QString code;
        bool found = false;
        bool withoutCodes = false; // no subject, or a subject without a code to look for
    };

    struct Result
    {
        int total = 0; // the rows of the list
        int found = 0;
        int notFound = 0;
        int withoutCodes = 0; // among the not found
        // The failure that stopped the check; the items handed over before it stand.
        std::optional<DbError> error;

        bool anyNotFound() const { return notFound > 0; }
    };

    RegistryCheck(const Database& db, RegistrySource source);

    // Checks the requests in order, handing over each item as it is decided.
    Result run(const QStringList& codes, const std::function<void(const Item&)>& each);

    // The message of a failed check, the connection's password masked.
    QString errorMessage(const DbError& error) const;

  private:
    const Database& m_db;
    RegistrySource m_source;
};

} // namespace vespo
