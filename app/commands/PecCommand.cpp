/*
 * Implements the "pec" command and messageResultLines, which turns the outcome of one mail message
 * into report lines. Those lines come in order: one per request file, one per receipt, then filed
 * attachments, filing errors and any problem. run fetches the unread messages of the configured
 * mailbox through PecFetch. For each message it prints those lines followed by whether the message
 * was marked read. It fails when the fetch itself reports an error or when PecFetch's result
 * counts as failed.
 */
#include "Cli.h"
#include "Command.h"
#include "ConsoleDialogs.h"
#include "FileCommands.h"
#include "PecFetch.h"
#include "ResultLines.h"
#include "Startup.h"

namespace vespo {

QStringList messageResultLines(const MailLoader::MessageResult& m)
{
    QStringList lines;
    // Request lines use requestResultLine from the load command, so both commands report files in
    // the same way.
    for (const auto& request : m.requests)
        lines << requestResultLine(request);
    for (const auto& receipt : m.receipts)
        lines << receiptResultLine(receipt);
    // The message-level lines are prefixed with the message name; filed attachments are joined
    // into one line, while each filing error gets its own.
    if (!m.filed.isEmpty())
        lines << m.name + QStringLiteral(": allegati archiviati con l'indagine: ") +
                     m.filed.join(QStringLiteral(", "));
    for (const QString& error : m.fileErrors)
        lines << m.name + QStringLiteral(": allegato non archiviato: ") + error;
    if (!m.problem.isEmpty())
        lines << m.name + QStringLiteral(": ") + m.problem;
    return lines;
}

namespace {

// "pec": "Scarica da PEC" without a window: the unread messages of the configured
// mailbox, a line per file they brought, then a line per message saying whether it
// was marked read.
class PecCommand : public Command
{
  public:
    QString name() const override { return QStringLiteral("pec"); }
    QString synopsis() const override { return QStringLiteral("[--allega|--non-allegare]"); }
    QString summary() const override
    {
        return QStringLiteral("carica indagini e ricevute dalla casella PEC");
    }
    QStringList description() const override
    {
        return {QStringLiteral("scarica i messaggi non letti della casella PEC configurata, ne carica"),
                QStringLiteral("indagini e ricevute e segna come letti quelli caricati per intero")};
    }
    QList<OptionParser::Option> options() const override
    {
        return {{QStringLiteral("allega"), QStringLiteral("Allega i file alle indagini."), {}},
                {QStringLiteral("non-allegare"), QStringLiteral("Non allega i file alle indagini."), {}}};
    }

    int run(CommandContext& c) const override
    {
        const bool attachYes = c.options.isSet(QStringLiteral("allega"));
        const bool attachNo = c.options.isSet(QStringLiteral("non-allegare"));
        // Takes no positional arguments, and the two attach options cannot be used together.
        if (!c.arguments.isEmpty() || (attachYes && attachNo)) {
            c.output.message(Cli::usageLine(*this));
            return Cli::Usage;
        }
        const RunSettings& settings = c.startup->settings();
        // Without an option only the policy "S" attaches: "C" would ask, and there is nobody to ask.
        const bool attach =
            attachYes || (!attachNo && settings.policy.mode(AttachmentPolicy::Operation::Load) ==
                                           AttachmentPolicy::Mode::Always);
        // A request already stored is kept, as "load" does without --sostituisci.
        c.dialogs.setAnswer(Answer::No);
        const FileCommands commands;
        PecFetch fetch(*c.startup->database(), c.dialogs, settings, c.startup->log(), commands);
        const PecFetch::Result result = fetch.run(attach);
        // A fetch-level error ends the run before any message line is printed.
        if (!result.error.isEmpty()) {
            c.output.message(QStringLiteral("Scarica da PEC: ") + result.error);
            return Cli::Failed;
        }
        for (const PecFetch::MessageOutcome& m : result.messages) {
            for (const QString& line : messageResultLines(m.result))
                c.output.line(line);
            QString line = m.result.name + QStringLiteral(": ");
            if (m.markedRead)
                line += QStringLiteral("segnato come letto");
            else
                line += QStringLiteral("lasciato da leggere") +
                        (m.error.isEmpty() ? QString() : QStringLiteral(" (") + m.error + QLatin1Char(')'));
            c.output.line(line);
        }
        // An empty mailbox still prints a line, and the exit status then depends only on
        // result.failed().
        if (result.messages.isEmpty())
            c.output.line(QStringLiteral("nessun messaggio da leggere"));
        c.output.flush();
        return result.failed() ? Cli::Failed : Cli::Ok;
    }
};

} // namespace

std::unique_ptr<Command> pecCommand()
{
    return std::make_unique<PecCommand>();
}

} // namespace vespo
