#pragma once

#include <functional>

#include <QList>
#include <QString>
#include <QStringList>

#include "Database.h"
#include "DebugLog.h"
#include "Dialogs.h"
#include "FileCommands.h"
#include "RunSettings.h"

namespace vespo {

class BatchDialogs;
class LoadBatch;
class RequestStorage;

// CARICA_XML after the file choice: recognises each chosen file, walks and stores
// the request files, files them in their request folders when asked to, and
// shows the loading's messages.
class RequestLoader
{
  public:
    enum class Outcome
    {
        Stored,
        Replaced,
        Kept,
        NotRequest,
        Unreadable,
        NotWellFormed,
        Refused,
        Failed
    };

    struct FileResult
    {
        QString path;
        Outcome outcome = Outcome::NotRequest;
        QString key;    // the request stored or kept
        QString detail; // the reason of a failure
        bool attached = false;
        QString attachError;
        QStringList warnings; // what of a stored request was not stored as received
        QString signature;    // a signed file: its signers and what was verified

        bool failed() const;
    };

    struct Options
    {
        bool attach = false;
        // Rebuilds the request list after a loading (not called when nothing was loaded).
        std::function<void()> rebuildList;
        // Called before each file (index from 0) and once more with index == total.
        std::function<void(int index, int total, const QString& path)> progress;
        // Called with each file's result, in the order of the files, as soon as it is
        // final: a stored request once the transaction holding it is committed (a
        // failed commit changes it) and its file is attached when asked to.
        std::function<void(const FileResult& result)> fileDone;
    };

    RequestLoader(Database& db, Dialogs& dialogs, const RunSettings& settings, DebugLog log,
                  const FileCommands& commands);
    ~RequestLoader();

    // The attach decision for a whole selection, from the loading entry of the
    // attachment policy: Always yes, Ask asks, Never no.
    static bool attachDecision(AttachmentPolicy::Mode policy, Dialogs& dialogs);

    // Recognition: one of the first ten lines holds "INDAGINE".
    enum class Recognition
    {
        Request,
        NotRequest,
        Unreadable
    };
    static Recognition recognise(const QString& path, int* errorNumber = nullptr);
    // The same rule on bytes already read.
    static Recognition recognise(const QByteArray& bytes);

    QList<FileResult> load(const QStringList& paths, const Options& options);

    // The title and filter of the file dialog.
    static QString dialogTitle()
    {
        return QStringLiteral("Scelta File XML da caricare (selezione multipla attiva)");
    }
    static QString dialogFilter()
    {
        return QStringLiteral("Indagini (*.xml *.XML *.p7m *.P7M *.eml *.EML);;XML files (*.xml *.XML);;"
                              "File firmati (*.p7m *.P7M);;Messaggi PEC (*.eml *.EML)");
    }

  private:
    FileResult loadOne(const QString& path, int index, bool attach);
    void notARequest(const QString& path);
    void keepConnection();
    // Commits the loading's open transaction; files lost by a failed commit are
    // reported and their results changed.
    void commit(QList<FileResult>& results);
    // Files the loaded files waiting to be attached: only committed requests get a
    // file in their request folder.
    void fileAttachments(QList<FileResult>& results);
    // Hands the results that are final to the options' fileDone, up to the first file
    // whose rows or attachment wait for a commit.
    void reportFinal(const QList<FileResult>& results, const Options& options, bool all = false);

    Database& m_db;
    Dialogs& m_userDialogs;
    std::unique_ptr<LoadBatch> m_batch;
    std::unique_ptr<BatchDialogs> m_batchDialogs;
    Dialogs& m_dialogs;
    const RunSettings& m_settings;
    DebugLog m_log;
    const FileCommands& m_commands;
    std::unique_ptr<RequestStorage> m_storage;
    QList<int> m_toAttach; // indexes of the files to attach after the next commit
    int m_reported = 0;    // results handed to fileDone so far
};

} // namespace vespo
