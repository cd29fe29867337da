/*
 * Implements the "respond-negative" command line: after the arguments are checked and FOLDER is
 * confirmed to be a directory, every code is run through ResponseCheck in the Short form. With
 * --rigoroso, the codes with problems are collected in left and dropped. The remaining codes go
 * either to NegativeBulkRun, one file per request, or with --accorpa through MergePreparation
 * (requests, then prepare) to MergedResponses::create, which writes one file per group. Both paths
 * share the same attach lambda and attachment decision.
 */
#include <QDate>
#include <QDir>
#include <QFileInfo>

#include "Cli.h"
#include "Command.h"
#include "ConsoleDialogs.h"
#include "FileCommands.h"
#include "MergePreparation.h"
#include "MergedResponses.h"
#include "NegativeBulkRun.h"
#include "RequestFolder.h"
#include "ResponseCheck.h"
#include "Startup.h"

namespace vespo {

namespace {

// "respond-negative": answers the requests given without accounts (documentation
// for those of type 4) into FOLDER, one file each or, with --accorpa, merged by
// operator, authority and requesting structure. Existing files are replaced. One
// line per file written with the requests it holds; the requests that could not be
// answered are told on standard error and make the exit code 1. Every request is
// checked first and its problems told on standard error; with --rigoroso the
// requests with any problem (error or warning) are left out (exit code 1).
class RespondNegativeCommand : public Command
{
  public:
    QString name() const override { return QStringLiteral("respond-negative"); }
    QString synopsis() const override
    {
        return QStringLiteral("[--accorpa] [--allega|--non-allegare] [--rigoroso] CARTELLA CODICE...");
    }
    QString summary() const override
    {
        return QStringLiteral("registra e scrive le risposte negative di più indagini");
    }
    QStringList description() const override
    {
        return {QStringLiteral("registra e scrive in CARTELLA le risposte NEGATIVE (o per ulteriore"),
                QStringLiteral("documentazione) delle indagini CODICE, singole o accorpate")};
    }
    QList<OptionParser::Option> options() const override
    {
        return {{QStringLiteral("accorpa"),
                 QStringLiteral("Accorpa le risposte per operatore, organo e struttura richiedente."),
                 {}},
                {QStringLiteral("allega"), QStringLiteral("Allega le risposte alle indagini."), {}},
                {QStringLiteral("non-allegare"), QStringLiteral("Non allega le risposte alle indagini."), {}},
                {QStringLiteral("rigoroso"),
                 QStringLiteral("Tralascia le indagini per cui il controllo trova errori o avvisi."),
                 {}}};
    }

    int run(CommandContext& c) const override
    {
        const bool attachYes = c.options.isSet(QStringLiteral("allega"));
        const bool attachNo = c.options.isSet(QStringLiteral("non-allegare"));
        // At least FOLDER and one CODE are required.
        if (c.arguments.size() < 2 || (attachYes && attachNo)) {
            c.output.message(Cli::usageLine(*this));
            return Cli::Usage;
        }
        // The folder is made absolute and must already exist; it is not created.
        const QString folder = QFileInfo(c.arguments.at(0)).absoluteFilePath();
        QStringList codes = c.arguments.mid(1);
        Database& db = *c.startup->database();
        const RunSettings& settings = c.startup->settings();
        if (!QFileInfo(folder).isDir()) {
            c.output.message(QStringLiteral("Cartella non trovata: ") + QDir::toNativeSeparators(folder));
            return Cli::Failed;
        }

        // Each request checked before anything is recorded or written.
        const ResponseCheck check(db, QDate::fromString(settings.startDate, QStringLiteral("dd/MM/yyyy")),
                                  settings.correctedDates);
        QStringList left;
        // All checks run before any recording, so a code refused under --rigoroso is never
        // recorded.
        for (const QString& code : std::as_const(codes)) {
            const auto checked = check.check(code, ResponseWriter::Form::Short);
            for (const ResponseProblem& problem : checked.problems)
                c.output.message(ResponseCheck::line(problem));
            if (checked.error)
                c.output.message(code + QStringLiteral(" - controllo incompleto, errore del database: ") +
                                 checked.error->describe());
            // Without --rigoroso, problems are only printed and the code stays in the list.
            if (c.options.isSet(QStringLiteral("rigoroso")) && !checked.clean()) {
                c.output.message(QStringLiteral("Risposta non creata per ") + code +
                                 QStringLiteral(": il controllo ha trovato problemi (--rigoroso)"));
                left << code;
            }
        }
        // removeAll drops every occurrence, so a code repeated in the arguments is checked and
        // reported once per occurrence and then removed entirely.
        for (const QString& code : std::as_const(left))
            codes.removeAll(code);
        // When nothing is left to answer the result is Failed, with the reasons already on
        // standard error.
        if (codes.isEmpty())
            return Cli::Failed;

        const FileCommands commands;
        // This is the same hook as in respond: one RequestFolder per request, with the local or
        // share root chosen by settings.localMode().
        const auto attach = [&](const QString& request, const QString& file) {
            return RequestFolder(settings.attachmentsFolder, request, commands,
                                 settings.localMode() ? RequestFolder::Root::Local
                                                      : RequestFolder::Root::Share)
                .attach(file);
        };
        // Nobody to ask: only the policy "S" attaches unless the options say.
        const bool attachFiles =
            attachYes || (!attachNo && settings.policy.mode(AttachmentPolicy::Operation::Response) ==
                                           AttachmentPolicy::Mode::Always);

        if (!c.options.isSet(QStringLiteral("accorpa"))) {
            NegativeBulkRun::Options options;
            options.folder = folder;
            options.attach = attachFiles;
            // stopOnFailure set to false keeps the run going after a failed request, so every item
            // gets its line.
            options.stopOnFailure = false;
            const auto result = NegativeBulkRun(db, c.dialogs, settings, {attach, {}}).run(codes, options);
            for (const auto& item : result.items) {
                // A written item becomes an output row of its path and code; any other item is
                // told on standard error with its reason.
                if (item.result.written())
                    c.output.row({QDir::toNativeSeparators(item.result.path), item.code});
                else
                    c.output.message(QStringLiteral("Risposta non creata per ") + item.code +
                                     QStringLiteral(": ") + item.result.reason);
            }
            c.output.flush();
            // The result is Ok only when every item was written and --rigoroso removed no code.
            return result.allWritten() && left.isEmpty() ? Cli::Ok : Cli::Failed;
        }

        MergePreparation preparation(db);
        QList<MergePreparation::Request> requests;
        QStringList missing;
        // Fills the found requests and the codes not found; a database error stops the command
        // before anything is prepared.
        if (auto error = preparation.requests(codes, &requests, &missing)) {
            c.output.message(QStringLiteral("Errore del database: ") + error->describe());
            return Cli::Failed;
        }
        for (const QString& code : std::as_const(missing))
            c.output.message(QStringLiteral("Indagine non trovata: ") + code);
        // If no code was found, the command fails with the missing codes already reported.
        if (requests.isEmpty())
            return Cli::Failed;
        // The preparation uses the configured start date, and its error stops the command before
        // any merged file is created.
        const auto summary = preparation.prepare(
            requests, QDate::fromString(settings.startDate, QStringLiteral("dd/MM/yyyy")));
        if (summary.error) {
            c.output.message(QStringLiteral("Errore del database: ") + summary.error->describe());
            return Cli::Failed;
        }
        MergedResponses::Options options;
        // replaceExisting lets merged files overwrite files already in the folder.
        options.replaceExisting = true;
        options.attach = attachFiles;
        const auto result = MergedResponses(db, c.dialogs, settings, attach).create(folder, options);
        for (const auto& group : result.written)
            c.output.row(QStringList{QDir::toNativeSeparators(group.path)} + group.members);
        if (!result.complete())
            c.output.message(
                MergedResponses::partialText(result).replace(QLatin1Char('\r'), QLatin1Char(' ')));
        c.output.flush();
        // The result is Ok only when every group was written, every code was found and --rigoroso
        // removed none.
        return result.complete() && missing.isEmpty() && left.isEmpty() ? Cli::Ok : Cli::Failed;
    }
};

} // namespace

std::unique_ptr<Command> respondNegativeCommand()
{
    return std::make_unique<RespondNegativeCommand>();
}

} // namespace vespo
