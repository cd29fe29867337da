#pragma once

#include <optional>

#include <QStringList>

#include "Database.h"
#include "Dialogs.h"

namespace vespo {

// Removes requests with everything recorded for them from the eight request and
// answer tables. The attachments folder of a request stays on disk.
class RequestDeletion
{
  public:
    enum class Outcome
    {
        Done,
        Stopped,
        Failed
    };

    RequestDeletion(Database& db, Dialogs& dialogs) : m_db(db), m_dialogs(dialogs) {}

    // The delete command on the selected requests: one question per request; No
    // stops at once (requests deleted before stay deleted). The caller rebuilds
    // the list after Done, not after Stopped.
    Outcome deleteSelected(const QStringList& codes);

    // The rows of one request, in one transaction; false when the request was not
    // there (also when another workstation deleted it meanwhile).
    static std::optional<DbError> deleteRequest(Database& db, const QString& code, bool* existed = nullptr);

    // The same inside a transaction the caller holds (request loading replaces a
    // stored request only together with storing the new one).
    static std::optional<DbError> deleteRows(Database& db, const QString& code);

  private:
    Database& m_db;
    Dialogs& m_dialogs;
};

} // namespace vespo
