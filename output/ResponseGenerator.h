#pragma once

#include <functional>
#include <optional>

#include <QString>

#include "Database.h"
#include "Dialogs.h"
#include "RunSettings.h"
#include "StoredRow.h"

namespace vespo {

// Writes the response file of one request and records in its row that the
// response was produced. The file and the row agree: the document is written to a
// temporary file beside the target, the row is changed in a transaction, the file
// is renamed into place and only then is the transaction committed; on any
// failure the row keeps its values, no file is left and the user is told why.
// Questions and messages go through the dialogs.
class ResponseGenerator
{
  public:
    enum class Mode
    {
        Positive,           // the answer recorded in the answer tables
        NegativeOrDocuments // the short answer, recorded in the request's row beforehand
    };

    enum class Outcome
    {
        Written,
        NotSelected,      // no request code
        NoPositiveAnswer, // positive-only check: no account and no off-account transaction
        Cancelled,        // the save dialog was cancelled
        KeptExisting,     // the user did not want the existing file replaced
        NotFound,         // no row for the code
        NotRegistered,    // positive, but no answer date recorded
        Failed,           // writing or recording failed; nothing was changed
        Held              // the check found problems and the user chose to fix them first
    };

    struct Result
    {
        Outcome outcome = Outcome::Failed;
        QString path;         // the file written
        QString reason;       // why it failed, in Italian
        bool started = false; // the row was found and the checks passed
        bool failed = false;  // ended on a failure after the save dialog

        bool written() const { return outcome == Outcome::Written; }
    };

    // What the caller does around a run.
    struct Hooks
    {
        // Files the written document among the request's attachments; the error, empty on success.
        std::function<QString(const QString& code, const QString& path)> attach;
        // Rebuilds the request lists after a response.
        std::function<void()> refreshList;
    };

    struct Options
    {
        bool positiveOnly = false;  // refuse a request without accounts and off-account transactions
        QString path;               // given: no save dialog, an existing file is replaced
        bool quiet = false;         // no completion message and no list refresh
        std::optional<bool> attach; // given: attach or not without the policy
    };

    ResponseGenerator(Database& db, Dialogs& dialogs, const RunSettings& settings, Hooks hooks = {});

    Result run(const QString& code, Mode mode, const Options& options);

    // The save dialog of a run and the overwrite question: the path chosen, or the
    // outcome Cancelled (failed) or KeptExisting in result.
    std::optional<QString> askPath(const QString& code, Result& result);
    // Files a written response among the request's attachments by the policy (or as options say).
    void attach(const QString& code, const QString& path, const Options& options);

    // The completion message of a written response.
    static QString completionText(const QString& path, Mode mode, bool documents);
    static QString completionTitle() { return QStringLiteral("Documento di risposta ad una indagine"); }
    static QString proposedName(const QString& code) { return code + QStringLiteral("_RISPOSTA.xml"); }

  private:
    // Writes the file and records the row; the reason when it failed (nothing changed then).
    std::optional<QString> produce(const StoredRow& row, const QString& path, Mode mode,
                                   QStringList* failures);

    Database& m_db;
    Dialogs& m_dialogs;
    const RunSettings& m_settings;
    Hooks m_hooks;
};

} // namespace vespo
