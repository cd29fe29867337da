#pragma once

#include <functional>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "Database.h"
#include "DebugLog.h"
#include "Dialogs.h"
#include "FileCommands.h"
#include "ReceiptLoader.h"
#include "RequestLoader.h"
#include "RunSettings.h"

namespace vespo {

class PecMessage;

// Loads a mail message (a saved ".eml" or one fetched from the certified mailbox):
// every request attached (".xml" or signed ".xml.p7m") goes through the request
// loading, every receipt through the receipt loading; the message's other
// attachments (the procedure's signed PDF) are filed in the folder of each request
// it brought; the envelope's delivery time and certified sender fill
// INDAGINE_DATARIC and INDAGINE_PEC of those requests where they are empty.
class MailLoader
{
  public:
    struct MessageResult
    {
        QString name;    // the message as the user knows it (file name, or mailbox and number)
        QString problem; // why the message gave nothing, or not all of it could be stored
        QList<RequestLoader::FileResult> requests; // paths: name + "/" + attachment
        QList<ReceiptLoader::FileResult> receipts;
        QStringList filed;      // other attachments filed in the requests' folders
        QStringList fileErrors; // other attachments that could not be filed

        // Whether anything of the message was not stored: the message stays unread.
        bool failed() const;
    };

    MailLoader(Database& db, Dialogs& dialogs, const RunSettings& settings, DebugLog log,
               const FileCommands& commands);

    static bool isMessageFile(const QString& path)
    {
        return path.endsWith(QLatin1String(".eml"), Qt::CaseInsensitive);
    }

    // A saved message; attach: the request and receipt files are filed as the loading's attach decision says.
    MessageResult loadFile(const QString& path, bool attach);
    MessageResult loadMessage(const QString& name, const QByteArray& bytes, bool attach);

  private:
    // Fills the request's receipt date and certified address where they are empty.
    void fillEnvelope(const QString& key, const PecMessage& message, MessageResult& result);
    void report(const MessageResult& result, const QString& why);

    Database& m_db;
    Dialogs& m_dialogs;
    const RunSettings& m_settings;
    DebugLog m_log;
    const FileCommands& m_commands;
};

} // namespace vespo
