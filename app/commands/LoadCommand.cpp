/*
 * Implements the "load" command and requestResultLine, which reports one request file and is also
 * used for the requests found in mail messages. run collects paths from --da-file, then from the
 * arguments, reading standard input wherever "-" appears. It makes the paths absolute and passes
 * each run of plain request files to RequestLoader as one batch. Each saved mail message is loaded
 * alone by MailLoader at its own position, so the output follows the order given. The replace
 * question is answered on the console dialogs before loading. Any failed file makes the exit
 * status Failed, but the remaining files are still loaded.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Cli.h"
#include "Command.h"
#include "ConsoleDialogs.h"
#include "FileCommands.h"
#include "MailLoader.h"
#include "RequestLoader.h"
#include "ResultLines.h"
#include "Startup.h"

namespace vespo {

namespace {

// Whether a headless load attaches the files: the options decide; without them the
// attachment policy for loading, where only "S" attaches ("C" would ask, and there
// is nobody to ask).
bool attachOnLoad(bool attachYes, bool attachNo, const RunSettings& settings)
{
    // For example, with no option and a load policy of Always this is true; --non-allegare makes
    // it false whatever the policy.
    return attachYes || (!attachNo && settings.policy.mode(AttachmentPolicy::Operation::Load) ==
                                          AttachmentPolicy::Mode::Always);
}

} // namespace

QString requestResultLine(const RequestLoader::FileResult& r)
{
    using O = RequestLoader::Outcome;
    // The line is the native path, the outcome text, then the signature, the attachment suffix and
    // each warning, separated by "; ".
    QString line = QDir::toNativeSeparators(r.path) + QStringLiteral(": ");
    switch (r.outcome) {
    case O::Stored:
        line += QStringLiteral("indagine ") + r.key + QStringLiteral(" caricata");
        break;
    case O::Replaced:
        line += QStringLiteral("indagine ") + r.key + QStringLiteral(" sostituita");
        break;
    case O::Kept:
        line += QStringLiteral("indagine ") + r.key +
                QStringLiteral(" già registrata: mantenuta quella esistente");
        break;
    case O::NotRequest:
        line += QStringLiteral("non è una indagine");
        break;
    case O::Unreadable:
        line += r.detail;
        break;
    case O::NotWellFormed:
        line += QStringLiteral("XML non valido: ") + r.detail;
        break;
    case O::Refused:
        line += QStringLiteral("non caricato: ") + r.detail;
        break;
    case O::Failed:
        line += QStringLiteral("errore nel salvataggio: ") + r.detail;
        break;
    }
    if (!r.signature.isEmpty())
        line += QStringLiteral("; ") + r.signature;
    line += attachmentSuffix(r.attached, r.attachError);
    for (const QString& warning : r.warnings)
        line += QStringLiteral("; ") + warning;
    return line;
}

namespace {

// The paths of a list, one per line (blank lines skipped); false when it cannot be read.
bool readPathList(QFile& list, QStringList* paths)
{
    // A read error stops at that line; paths appended before it stay in *paths.
    while (!list.atEnd()) {
        QByteArray line = list.readLine();
        if (list.error() != QFileDevice::NoError)
            return false;
        // Only trailing CR and LF are removed, so Windows line endings are handled. Other spaces
        // around a path remain part of it; trimming is used only to skip blank lines.
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        if (!line.trimmed().isEmpty())
            *paths << QFile::decodeName(line);
    }
    return true;
}

// "load": the request files in the order given (as arguments, from a list file or,
// with "-", from standard input), one line per file; without --sostituisci a stored
// request is kept.
class LoadCommand : public Command
{
  public:
    QString name() const override { return QStringLiteral("load"); }
    QString synopsis() const override
    {
        return QStringLiteral("[--sostituisci] [--allega|--non-allegare] FILE...");
    }
    QString summary() const override { return QStringLiteral("carica i file di indagine (XML, .p7m, .eml)"); }
    QStringList description() const override
    {
        return {QStringLiteral("carica i file di indagine (una riga per file); senza"),
                QStringLiteral("--sostituisci un'indagine già registrata resta com'è;"),
                QStringLiteral("con - i percorsi si leggono dallo standard input, uno per riga;"),
                QStringLiteral("accetta anche file firmati (.p7m) e messaggi PEC salvati (.eml)")};
    }
    QList<OptionParser::Option> options() const override
    {
        return {
            {QStringLiteral("sostituisci"), QStringLiteral("Sostituisce le indagini già registrate."), {}},
            {QStringLiteral("allega"), QStringLiteral("Allega i file alle indagini."), {}},
            {QStringLiteral("non-allegare"), QStringLiteral("Non allega i file alle indagini."), {}},
            {QStringLiteral("da-file"), QStringLiteral("Legge i percorsi dei file da LISTA, uno per riga."),
             QStringLiteral("LISTA")}};
    }

    int run(CommandContext& c) const override
    {
        const bool attachYes = c.options.isSet(QStringLiteral("allega"));
        const bool attachNo = c.options.isSet(QStringLiteral("non-allegare"));
        const bool fromList = c.options.isSet(QStringLiteral("da-file"));
        // Either arguments or --da-file must be given, and the two attach options cannot be used
        // together.
        if ((c.arguments.isEmpty() && !fromList) || (attachYes && attachNo)) {
            c.output.message(Cli::usageLine(*this));
            return Cli::Usage;
        }
        QStringList paths;
        // Paths from the list file come before those from the arguments.
        if (fromList) {
            const QString listName = c.options.value(QStringLiteral("da-file"));
            QFile list(listName);
            if (!list.open(QIODevice::ReadOnly) || !readPathList(list, &paths)) {
                c.output.message(QStringLiteral("Impossibile leggere l'elenco dei file: ") + listName);
                return Cli::Failed;
            }
        }
        for (const QString& argument : std::as_const(c.arguments)) {
            // Only a lone "-" reads standard input; its paths are inserted at that position.
            if (argument != QLatin1String("-")) {
                paths << argument;
                continue;
            }
            QFile input;
            if (!input.open(stdin, QIODevice::ReadOnly) || !readPathList(input, &paths)) {
                c.output.message(
                    QStringLiteral("Impossibile leggere l'elenco dei file dallo standard input"));
                return Cli::Failed;
            }
        }
        const RunSettings& settings = c.startup->settings();
        RequestLoader::Options options;
        options.attach = attachOnLoad(attachYes, attachNo, settings);
        // The loader's question about an already stored request is answered in advance: Yes with
        // --sostituisci, otherwise No, which keeps the stored request.
        c.dialogs.setAnswer(c.options.isSet(QStringLiteral("sostituisci")) ? Answer::Yes : Answer::No);
        const FileCommands commands;
        RequestLoader loader(*c.startup->database(), c.dialogs, settings, c.startup->log(), commands);
        QStringList files;
        for (const QString& file : std::as_const(paths))
            files << QFileInfo(file).absoluteFilePath();
        bool failed = false;
        // Each file is printed and flushed as soon as the loader finishes it. failed never resets
        // once set.
        options.fileDone = [&](const RequestLoader::FileResult& result) {
            c.output.line(requestResultLine(result));
            c.output.flush();
            failed = failed || result.failed();
        };
        // Saved mail messages are loaded one by one where they stand among the files.
        MailLoader mail(*c.startup->database(), c.dialogs, settings, c.startup->log(), commands);
        // Collects consecutive non-message files so they are loaded in one call.
        QStringList batch;
        const auto loadBatch = [&] {
            if (!batch.isEmpty())
                loader.load(std::exchange(batch, {}), options);
        };
        for (const QString& file : std::as_const(files)) {
            if (!MailLoader::isMessageFile(file)) {
                batch << file;
                continue;
            }
            // Pending request files are loaded before the message, so the output keeps the input
            // order.
            loadBatch();
            const MailLoader::MessageResult message = mail.loadFile(file, options.attach);
            for (const QString& line : messageResultLines(message))
                c.output.line(line);
            c.output.flush();
            failed = failed || message.failed();
        }
        // Loads the files that follow the last message.
        loadBatch();
        return failed ? Cli::Failed : Cli::Ok;
    }
};

} // namespace

std::unique_ptr<Command> loadCommand()
{
    return std::make_unique<LoadCommand>();
}

} // namespace vespo
