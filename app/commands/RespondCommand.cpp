/*
 * Implements the "respond" command line: it validates the options, reads the request's progressive
 * number, runs ResponseCheck on the content and, unless --rigoroso stops it, has ResponseGenerator
 * write the response file. A positive response is generated directly. For a negative or
 * documentation response, NegativeAnswerRecording first records the answer inside a Transaction,
 * which is committed only once the generator has written the file. The attach hook hands each
 * written file to a RequestFolder under the configured attachments folder.
 */
#include <QDate>
#include <QDir>
#include <QFileInfo>

#include "Cli.h"
#include "Command.h"
#include "ConsoleDialogs.h"
#include "FileCommands.h"
#include "NegativeAnswerRecording.h"
#include "RequestFolder.h"
#include "ResponseCheck.h"
#include "ResponseGenerator.h"
#include "Startup.h"

namespace vespo {

namespace {

// "respond": writes the response of one request to the file given. Without an
// option it is the positive response; --negativa and --documenti first record the
// answer as the buttons of the response workspace do, with --data as its response
// date. The file given is replaced. A refusal or a failure changes nothing. The
// content is checked first and every problem told on standard error; with
// --rigoroso a response with any problem (error or warning) is not written.
class RespondCommand : public Command
{
  public:
    QString name() const override { return QStringLiteral("respond"); }
    QString synopsis() const override
    {
        return QStringLiteral("[--negativa|--documenti] [--data GG/MM/AAAA] [--allega|--non-allegare] "
                              "[--rigoroso] CODICE FILE");
    }
    QString summary() const override { return QStringLiteral("scrive la risposta XML di un'indagine"); }
    QStringList description() const override
    {
        return {QStringLiteral("scrive in FILE la risposta XML dell'indagine CODICE (positiva, oppure"),
                QStringLiteral("negativa o per ulteriore documentazione dopo averla registrata)")};
    }
    QList<OptionParser::Option> options() const override
    {
        return {{QStringLiteral("negativa"), QStringLiteral("Registra e crea la risposta NEGATIVA."), {}},
                {QStringLiteral("documenti"),
                 QStringLiteral("Registra e crea la risposta PER ULTERIORE DOCUMENTAZIONE."),
                 {}},
                {QStringLiteral("data"),
                 QStringLiteral("Data della risposta registrata (senza: nessuna data)."),
                 QStringLiteral("GG/MM/AAAA")},
                {QStringLiteral("allega"), QStringLiteral("Allega la risposta all'indagine."), {}},
                {QStringLiteral("non-allegare"), QStringLiteral("Non allega la risposta all'indagine."), {}},
                {QStringLiteral("rigoroso"),
                 QStringLiteral("Non scrive la risposta se il controllo trova errori o avvisi."),
                 {}}};
    }

    int run(CommandContext& c) const override
    {
        const bool negative = c.options.isSet(QStringLiteral("negativa"));
        const bool documents = c.options.isSet(QStringLiteral("documenti"));
        const bool attachYes = c.options.isSet(QStringLiteral("allega"));
        const bool attachNo = c.options.isSet(QStringLiteral("non-allegare"));
        // dated means --data was given at all, so an empty value still counts as given and then
        // fails the date check.
        const bool dated = c.options.isSet(QStringLiteral("data"));
        const QString date = c.options.value(QStringLiteral("data")).trimmed();
        // Usage errors are: not exactly CODE and FILE, both answer kinds at once, both attachment
        // options at once, or a date without --negativa or --documenti, since only a recorded
        // answer takes a date.
        if (c.arguments.size() != 2 || (negative && documents) || (attachYes && attachNo) ||
            (dated && !negative && !documents)) {
            c.output.message(Cli::usageLine(*this));
            return Cli::Usage;
        }
        // The trimmed value must parse with the format dd/MM/yyyy; anything else is reported as a
        // usage error rather than a failure.
        if (dated && !QDate::fromString(date, QStringLiteral("dd/MM/yyyy")).isValid()) {
            c.output.message(QStringLiteral("Data non valida: ") + date + QStringLiteral(" (GG/MM/AAAA)"));
            return Cli::Usage;
        }
        const QString code = c.arguments.at(0);
        const QString path = QFileInfo(c.arguments.at(1)).absoluteFilePath();
        Database& db = *c.startup->database();
        const RunSettings& settings = c.startup->settings();

        // The progressive number is looked up by the unique code. A database error and an unknown
        // code both end the command as Failed, with the reason on standard error.
        Query row = db.query(
            QStringLiteral("SELECT NUMERO_PROGRESSIVO FROM A_DATIGENERALI WHERE CODICE_UNIVOCO=?"), {code});
        if (!row.ok()) {
            c.output.message(QStringLiteral("Errore del database: ") + row.error()->describe());
            return Cli::Failed;
        }
        if (!row.next()) {
            c.output.message(QStringLiteral("Indagine non trovata: ") + code);
            return Cli::Failed;
        }
        // The response number as the workspace shows it.
        QString number = row.text(QStringLiteral("NUMERO_PROGRESSIVO")).trimmed();
        // An empty or "0" number becomes "1". For example, a stored " 0 " trims to "0" and is
        // passed to the recording as "1".
        if (number.isEmpty() || number == QLatin1String("0"))
            number = QStringLiteral("1");

        // The content is checked before anything is recorded or written.
        const auto checked =
            ResponseCheck(db, QDate::fromString(settings.startDate, QStringLiteral("dd/MM/yyyy")),
                          settings.correctedDates)
                .check(code,
                       negative || documents ? ResponseWriter::Form::Short : ResponseWriter::Form::Positive);
        for (const ResponseProblem& problem : checked.problems)
            c.output.message(ResponseCheck::line(problem));
        // A check cut short by a database error is reported. Whether it blocks the write rests on
        // checked.clean() under --rigoroso.
        if (checked.error)
            c.output.message(QStringLiteral("Controllo incompleto, errore del database: ") +
                             checked.error->describe());
        if (c.options.isSet(QStringLiteral("rigoroso")) && !checked.clean()) {
            c.output.message(
                QStringLiteral("Risposta non scritta: il controllo ha trovato %1 errori e %2 avvisi "
                               "(--rigoroso).")
                    .arg(checked.errors())
                    .arg(checked.warnings()));
            return Cli::Failed;
        }

        const FileCommands commands;
        ResponseGenerator::Hooks hooks;
        // The hook builds a RequestFolder for the request, rooted locally or on the share
        // according to settings.localMode(), and returns what attach(file) returns.
        hooks.attach = [&](const QString& request, const QString& file) {
            return RequestFolder(settings.attachmentsFolder, request, commands,
                                 settings.localMode() ? RequestFolder::Root::Local
                                                      : RequestFolder::Root::Share)
                .attach(file);
        };
        ResponseGenerator::Options options;
        options.path = path;
        options.quiet = true;
        // positiveOnly is true only when neither answer option is given.
        options.positiveOnly = !negative && !documents;
        // Nobody to ask: only the policy "S" attaches unless the options say.
        options.attach =
            attachYes || (!attachNo && settings.policy.mode(AttachmentPolicy::Operation::Response) ==
                                           AttachmentPolicy::Mode::Always);
        ResponseGenerator generator(db, c.dialogs, settings, hooks);

        // The positive path records nothing in the database, so it needs no transaction.
        if (!negative && !documents) {
            const auto result = generator.run(code, ResponseGenerator::Mode::Positive, options);
            return finish(c, result);
        }
        // The recorded answer and the file go together: a failed file leaves the row as it was.
        Transaction transaction(db);
        // If the transaction cannot start, nothing is recorded and no file is written.
        if (transaction.error()) {
            c.output.message(QStringLiteral("Errore del database: ") + transaction.error()->describe());
            return Cli::Failed;
        }
        // Records the negative or documentation answer with the --data value, which is empty when
        // the option is absent, and the response number worked out above.
        const auto recorded = NegativeAnswerRecording(db).record(
            code,
            negative ? NegativeAnswerRecording::Kind::Negative : NegativeAnswerRecording::Kind::Documents,
            date, number);
        // Any outcome other than Recorded is a failure. The message has no detail when the outcome
        // carries no error.
        if (recorded.outcome != NegativeAnswerRecording::Outcome::Recorded) {
            c.output.message(QStringLiteral("Errore del database: ") +
                             (recorded.error ? recorded.error->describe() : QString()));
            return Cli::Failed;
        }
        const auto result = generator.run(code, ResponseGenerator::Mode::NegativeOrDocuments, options);
        // Commit happens only when the file was written. If the commit fails, the file just
        // written is removed, so no response file is left without its recorded answer.
        if (result.written()) {
            if (auto error = transaction.commit()) {
                QFile::remove(result.path);
                c.output.message(QStringLiteral("Errore del database: ") + error->describe());
                return Cli::Failed;
            }
        }
        // When the file was not written, finish returns Failed without printing a path.
        return finish(c, result);
    }

  private:
    // Prints the written path with native separators and flushes standard output. An unwritten
    // result prints nothing here and gives Failed.
    static int finish(CommandContext& c, const ResponseGenerator::Result& result)
    {
        if (!result.written())
            return Cli::Failed;
        c.output.line(QDir::toNativeSeparators(result.path));
        c.output.flush();
        return Cli::Ok;
    }
};

} // namespace

std::unique_ptr<Command> respondCommand()
{
    return std::make_unique<RespondCommand>();
}

} // namespace vespo
