/*
 * Writes one response file for the current request, through a ResponseGenerator built anew for
 * each call. The generator's hooks file the response under the request's attachments folder and
 * refresh the list. The positive command first asks ResponseReview for approval. The negative and
 * documentation commands also record the answer with the typed date and number before writing. A
 * refused review returns a result whose outcome is Held, and the generator is not called.
 */
#include "ResponseFileCommands.h"

#include "NegativeAnswerRecording.h"
#include "RequestFolder.h"
#include "ResponseReview.h"

namespace vespo {

ResponseFileCommands::ResponseFileCommands(const RunSettings& settings, Database& db, Dialogs& dialogs,
                                           std::function<void()> refreshList)
    : m_settings(settings), m_db(db), m_dialogs(dialogs), m_refreshList(std::move(refreshList))
{
}

ResponseGenerator ResponseFileCommands::generator()
{
    ResponseGenerator::Hooks hooks;
    // The root is Local or Share as `localMode` says at the moment of the attach, not when the
    // generator was built.
    hooks.attach = [this](const QString& code, const QString& path) {
        return RequestFolder(m_settings.attachmentsFolder, code, m_commands,
                             m_settings.localMode() ? RequestFolder::Root::Local : RequestFolder::Root::Share)
            .attach(path);
    };
    hooks.refreshList = m_refreshList;
    return ResponseGenerator(m_db, m_dialogs, m_settings, hooks);
}

ResponseGenerator::Result ResponseFileCommands::positive(const QString& code)
{
    ResponseGenerator::Options options;
    options.positiveOnly = true;
    // An empty code skips the review, and the generator receives it as it is.
    if (!code.isEmpty() &&
        !ResponseReview(m_db, m_dialogs, m_settings).approve({code}, ResponseWriter::Form::Positive))
        return held();
    return generator().run(code, ResponseGenerator::Mode::Positive, options);
}

ResponseGenerator::Result ResponseFileCommands::held()
{
    ResponseGenerator::Result result;
    result.outcome = ResponseGenerator::Outcome::Held;
    return result;
}

ResponseGenerator::Result ResponseFileCommands::negative(const QString& code, const QString& responseDate,
                                                         const QString& number)
{
    return recordAndWrite(code, true, responseDate, number);
}

ResponseGenerator::Result ResponseFileCommands::documents(const QString& code, const QString& responseDate,
                                                          const QString& number)
{
    return recordAndWrite(code, false, responseDate, number);
}

ResponseGenerator::Result ResponseFileCommands::recordAndWrite(const QString& code, bool negative,
                                                               const QString& responseDate,
                                                               const QString& number)
{
    ResponseGenerator::Result result;
    // With no code, nothing is reviewed or recorded; the generator is run directly with default
    // options.
    if (code.isEmpty())
        return generator().run(code, ResponseGenerator::Mode::NegativeOrDocuments, {});
    if (!ResponseReview(m_db, m_dialogs, m_settings).approve({code}, ResponseWriter::Form::Short))
        return held();
    // The answer is recorded first and stays recorded when the file is not written
    // (the dialog cancelled): the file can be produced again later.
    const auto recorded = NegativeAnswerRecording(m_db).record(
        code, negative ? NegativeAnswerRecording::Kind::Negative : NegativeAnswerRecording::Kind::Documents,
        responseDate, number);
    // An unknown request gives the NotFound outcome without any message here and without writing a
    // file.
    if (recorded.outcome == NegativeAnswerRecording::Outcome::NotFound) {
        result.outcome = ResponseGenerator::Outcome::NotFound;
        return result;
    }
    // A recording error is shown as a critical message and also returned as the reason, and no
    // file is written.
    if (recorded.error) {
        m_dialogs.message(QStringLiteral("Errore nella registrazione della risposta: ") +
                              recorded.error->describe(),
                          programTitle(), Icon::Critical);
        result.reason = recorded.error->describe();
        return result;
    }
    // Reached only after a successful recording, so the answer stays in the archive even if
    // writing is cancelled later.
    return generator().run(code, ResponseGenerator::Mode::NegativeOrDocuments, {});
}

} // namespace vespo
