#pragma once

#include <functional>
#include <memory>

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
class ReceiptDocument;

// Loads diagnostic receipts: recognises each chosen file, finds the requests it
// names (operator code + "-" + request identifier) and writes the receipt's data
// into their DIA_ columns, which closes them. The rows of one file are one unit:
// a failure half-way leaves none of them changed, and the loading goes on with
// the next file. A receipt that matched is filed, when asked, under the last
// request it matched, once its rows are committed.
class ReceiptLoader
{
  public:
    enum class Outcome
    {
        Matched,
        NoMatch,
        NotReceipt,
        Unreadable,
        NotWellFormed,
        NoOperator,
        Failed
    };

    struct FileResult
    {
        QString path;
        Outcome outcome = Outcome::NotReceipt;
        QStringList keys; // the requests updated, in the receipt's order
        QString detail;   // the reason of a failure
        bool attached = false;
        QString attachError;
        int positive = 0;  // updated requests whose outcome, trimmed, is "OK"
        int firstTime = 0; // updated requests that had no receipt before
        QString signature; // a signed file: its signers and what was verified

        bool failed() const;
    };

    // The counters of one loading, as the screen shows them.
    struct Counters
    {
        int receipts = 0;  // TIE: files recognised as receipts
        int positive = 0;  // TEP
        int updated = 0;   // TIC: request rows updated
        int firstTime = 0; // TICPV
    };

    struct Result
    {
        QList<FileResult> files;
        Counters counters;
        bool anyMatched() const { return counters.updated > 0; }
    };

    ReceiptLoader(Database& db, Dialogs& dialogs, const RunSettings& settings, DebugLog log,
                  const FileCommands& commands);
    ~ReceiptLoader();

    // Loads the files in the order given; attach files each matched receipt.
    // progress, when set, is called before each file and once more with index == total.
    Result load(const QStringList& paths, bool attach,
                const std::function<void(int index, int total, const QString& path)>& progress = {});

    static QString dialogTitle()
    {
        return QStringLiteral("Scelta Ricevute XML da caricare (selezione multipla attiva)");
    }
    static QString dialogFilter()
    {
        return QStringLiteral("XML files (ricevuta_*.xml) (*.xml *.XML);;File firmati (*.p7m *.P7M)");
    }
    static QString noMatchMessage()
    {
        return QStringLiteral("NESSUNA indagine corrisponde ai diagnostici selezionati.");
    }

  private:
    FileResult loadOne(const QString& path, const QString& shown, int index);
    // Writes the receipt into the rows it names; the file's counts go into result.
    std::optional<DbError> store(const ReceiptDocument& receipt, FileResult& result);
    QString fit(const QString& column, const QString& value) const;
    void commit(QList<FileResult>& results);
    void fileAttachments(QList<FileResult>& results);

    Database& m_db;
    std::unique_ptr<LoadBatch> m_batch;
    std::unique_ptr<BatchDialogs> m_batchDialogs;
    Dialogs& m_dialogs;
    const RunSettings& m_settings;
    DebugLog m_log;
    const FileCommands& m_commands;
    bool m_attach = false;
    // Prepared once per loading, reused for every file.
    Statement m_find;
    Statement m_update;
    QList<int> m_toAttach; // files to attach after the next commit
};

} // namespace vespo
