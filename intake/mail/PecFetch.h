#pragma once

#include <functional>

#include <QList>
#include <QString>

#include "Database.h"
#include "DebugLog.h"
#include "Dialogs.h"
#include "FileCommands.h"
#include "MailLoader.h"
#include "RunSettings.h"

namespace vespo {

// "Scarica da PEC": the unread messages of the configured certified mailbox, each
// loaded as a saved message would be, and marked read only once everything in it
// was stored. A message that fails stays unread, with its reason, for the next
// fetch; one already loaded adds nothing (the loading's duplicate rules hold).
class PecFetch
{
  public:
    struct MessageOutcome
    {
        qint64 uid = 0;
        MailLoader::MessageResult result;
        QString error; // the mailbox's own failure (download, marking)
        bool markedRead = false;
    };

    struct Result
    {
        QString error; // the fetch could not start or list the messages
        QList<MessageOutcome> messages;
        bool failed() const;
    };

    PecFetch(Database& db, Dialogs& dialogs, const RunSettings& settings, DebugLog log,
             const FileCommands& commands);

    // progress: before each message (index from 0) and once more with index == total.
    Result run(bool attach, const std::function<void(int index, int total)>& progress = {});

  private:
    Database& m_db;
    Dialogs& m_dialogs;
    const RunSettings& m_settings;
    DebugLog m_log;
    const FileCommands& m_commands;
};

} // namespace vespo
