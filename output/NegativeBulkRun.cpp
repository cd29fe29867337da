/*
 * Writes the short-form response for a list of request codes, one at a time. For each code the
 * target path is settled first; then, inside one writing transaction, the answer is recorded by
 * request type and the generator writes the file. The transaction is committed, and only after
 * that is the response filed among the attachments. Per-request results are collected in order,
 * and the run can stop at the first failure.
 */
#include "NegativeBulkRun.h"

#include <QDir>
#include <QFile>

namespace vespo {

QStringList NegativeBulkRun::Result::written() const
{
    QStringList paths;
    for (const Item& item : items)
        if (item.result.written())
            paths << item.result.path;
    return paths;
}

// An empty list of codes counts as all written; a stopped run never does.
bool NegativeBulkRun::Result::allWritten() const
{
    return !stopped &&
           std::all_of(items.cbegin(), items.cend(), [](const Item& item) { return item.result.written(); });
}

// The generator gets only the attach hook; its refresh hook is left empty.
NegativeBulkRun::NegativeBulkRun(Database& db, Dialogs& dialogs, const RunSettings& settings,
                                 ResponseGenerator::Hooks hooks)
    : m_db(db), m_dialogs(dialogs), m_settings(settings),
      m_generator(db, dialogs, settings, {std::move(hooks.attach), {}}), m_recording(db)
{
}

NegativeBulkRun::Result NegativeBulkRun::run(const QStringList& codes, const Options& options,
                                             const Progress& progress)
{
    Result result;
    const int total = int(codes.size());
    // Progress is reported before each request, and as total of total only when the run was not
    // stopped. For codes A, B, C with B's dialog cancelled, the calls are (0,3) and (1,3) and the
    // items are A and B.
    for (int i = 0; i < total; ++i) {
        if (progress)
            progress(i, total);
        Item item{codes.at(i), answer(codes.at(i), options)};
        const bool failed = item.result.failed;
        result.items << item;
        // Only a result marked failed stops the run: KeptExisting leaves failed false, so a
        // declined overwrite moves on to the next code.
        if (failed && options.stopOnFailure) {
            result.stopped = true;
            return result;
        }
    }
    if (progress)
        progress(total, total);
    return result;
}

ResponseGenerator::Result NegativeBulkRun::answer(const QString& code, const Options& options)
{
    ResponseGenerator::Result result;
    // The path first: no transaction stays open while a dialog waits for the user.
    QString path;
    if (options.folder.isEmpty()) {
        const auto chosen = m_generator.askPath(code, result);
        if (!chosen)
            return result;
        path = *chosen;
    } else {
        path = QDir(options.folder).absoluteFilePath(ResponseGenerator::proposedName(code));
    }

    Transaction transaction(m_db, Transaction::Kind::Writing);
    if (transaction.error()) {
        result.failed = true;
        result.reason = QStringLiteral("errore del database: ") + transaction.error()->describe();
        return result;
    }
    const auto recorded = m_recording.recordByType(code, m_settings.startDate);
    if (recorded.outcome != NegativeAnswerRecording::Outcome::Recorded) {
        result.outcome =
            recorded.error ? ResponseGenerator::Outcome::Failed : ResponseGenerator::Outcome::NotFound;
        result.failed = true;
        result.reason = recorded.error ? QStringLiteral("errore del database: ") + recorded.error->describe()
                                       : QStringLiteral("indagine non trovata");
        return result;
    }
    // quiet suppresses the completion message, and attach false makes the generator's own attach
    // step decline without asking.
    ResponseGenerator::Options run;
    run.path = path;
    run.quiet = true;
    run.attach = false; // filed below, once the answer is committed
    result = m_generator.run(code, ResponseGenerator::Mode::NegativeOrDocuments, run);
    if (!result.written())
        return result; // the recorded answer is rolled back with the transaction
    // A failed commit undoes the recorded answer, so the file just written is removed to keep file
    // and row in agreement. The failure is shown even though the run is quiet.
    if (auto error = transaction.commit()) {
        QFile::remove(result.path);
        result.outcome = ResponseGenerator::Outcome::Failed;
        result.failed = true;
        result.reason = QStringLiteral("errore del database: ") + error->describe();
        m_dialogs.message(QStringLiteral("Risposta non creata: ") + result.reason,
                          ResponseGenerator::completionTitle(), Icon::Critical);
        return result;
    }
    ResponseGenerator::Options filing;
    // Only the caller's attach choice is passed on; when it is empty, the response policy decides,
    // possibly by asking.
    filing.attach = options.attach;
    m_generator.attach(code, result.path, filing);
    return result;
}

} // namespace vespo
