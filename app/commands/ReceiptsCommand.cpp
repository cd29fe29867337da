/*
 * Implements the "receipts" command line: each argument is sorted by MailLoader::isMessageFile
 * into saved mail messages or plain receipt files, and every path is made absolute. The plain
 * files go together to ReceiptLoader::load and the messages one at a time to MailLoader::loadFile.
 * Both loaders are built on the same database, dialogs, settings, log and FileCommands. Each file
 * result is printed through receiptResultLine and each message through messageResultLines. The
 * message receipts are then added onto the loader's counters before the totals line, and the exit
 * code is Failed when any file or message reports failure.
 */
#include <QDir>
#include <QFileInfo>

#include "Cli.h"
#include "Command.h"
#include "ConsoleDialogs.h"
#include "FileCommands.h"
#include "MailLoader.h"
#include "ReceiptLoader.h"
#include "ResultLines.h"
#include "Startup.h"

namespace vespo {

namespace {

} // namespace

// Builds one output line from the native-separator path and an Italian phrase for the outcome,
// with the closed request keys or the error detail where the outcome carries one. The signature
// follows when present, then the attachment suffix. It is declared in ResultLines.h, so the
// commands that load files and messages print receipt results the same way.
QString receiptResultLine(const ReceiptLoader::FileResult& r)
{
    using O = ReceiptLoader::Outcome;
    QString line = QDir::toNativeSeparators(r.path) + QStringLiteral(": ");
    switch (r.outcome) {
    case O::Matched:
        // Matched lists the keys of the requests the receipt closed, joined with ", ".
        line += QStringLiteral("ricevuta caricata, indagini chiuse: ") + r.keys.join(QStringLiteral(", "));
        break;
    case O::NoMatch:
        line += QStringLiteral("ricevuta senza indagini corrispondenti");
        break;
    case O::NotReceipt:
        line += QStringLiteral("non è una ricevuta di diagnostico");
        break;
    case O::Unreadable:
        line += QStringLiteral("file non leggibile: ") + r.detail;
        break;
    case O::NotWellFormed:
        line += QStringLiteral("XML non valido: ") + r.detail;
        break;
    case O::NoOperator:
        line += QStringLiteral("codice fiscale dell'operatore mancante");
        break;
    case O::Failed:
        line += QStringLiteral("errore nel salvataggio: ") + r.detail;
        break;
    }
    // The signature is appended for every outcome, not only Matched, whenever the loader filled it
    // in.
    if (!r.signature.isEmpty())
        line += QStringLiteral("; ") + r.signature;
    line += attachmentSuffix(r.attached, r.attachError);
    return line;
}

namespace {

// "receipts": the diagnostic receipts in the order given, one line per file, then
// the four counters of the loading.
class ReceiptsCommand : public Command
{
  public:
    QString name() const override { return QStringLiteral("receipts"); }
    QString synopsis() const override { return QStringLiteral("[--allega|--non-allegare] FILE..."); }
    QString summary() const override { return QStringLiteral("carica le ricevute di diagnostico"); }
    QStringList description() const override
    {
        return {QStringLiteral("carica le ricevute di diagnostico (una riga per file) e chiude"),
                QStringLiteral("le indagini che nominano; poi i totali TIE, TEP, TIC e TICPV;"),
                QStringLiteral("accetta anche file firmati (.p7m) e messaggi PEC salvati (.eml)")};
    }
    QList<OptionParser::Option> options() const override
    {
        return {
            {QStringLiteral("allega"), QStringLiteral("Allega le ricevute alle indagini."), {}},
            {QStringLiteral("non-allegare"), QStringLiteral("Non allega le ricevute alle indagini."), {}}};
    }
    int run(CommandContext& c) const override
    {
        const bool attachYes = c.options.isSet(QStringLiteral("allega"));
        const bool attachNo = c.options.isSet(QStringLiteral("non-allegare"));
        // Usage error when no file is given or when both attachment options are set, since they
        // contradict each other.
        if (c.arguments.isEmpty() || (attachYes && attachNo)) {
            c.output.message(Cli::usageLine(*this));
            return Cli::Usage;
        }
        const RunSettings& settings = c.startup->settings();
        // Without an option only the policy "S" attaches: "C" would ask, and there is nobody to ask.
        const bool attach =
            attachYes || (!attachNo && settings.policy.mode(AttachmentPolicy::Operation::Receipt) ==
                                           AttachmentPolicy::Mode::Always);
        // Files and messages each keep the order they were given in.
        QStringList files, messages;
        for (const QString& file : std::as_const(c.arguments))
            (MailLoader::isMessageFile(file) ? messages : files) << QFileInfo(file).absoluteFilePath();
        const FileCommands commands;
        ReceiptLoader loader(*c.startup->database(), c.dialogs, settings, c.startup->log(), commands);
        ReceiptLoader::Result result;
        // load runs only when there is at least one plain file; otherwise result keeps its
        // default-constructed file list and counters, and the totals start from those.
        if (!files.isEmpty())
            result = loader.load(files, attach);
        bool failed = false;
        // failed turns true at the first failing file, but every remaining line is still printed.
        for (const auto& file : std::as_const(result.files)) {
            c.output.line(receiptResultLine(file));
            failed = failed || file.failed();
        }
        // Saved mail messages after the files: their receipts count with the others.
        ReceiptLoader::Counters n = result.counters;
        // The mail loader shares the same FileCommands and the startup's database, settings and
        // log with the receipt loader.
        MailLoader mail(*c.startup->database(), c.dialogs, settings, c.startup->log(), commands);
        for (const QString& path : std::as_const(messages)) {
            const MailLoader::MessageResult message = mail.loadFile(path, attach);
            for (const QString& line : messageResultLines(message))
                c.output.line(line);
            failed = failed || message.failed();
            // Each receipt found inside a message adds 1 to TIE unless it was NotReceipt or
            // Unreadable, since the bool comparison adds 0 or 1. Only Matched receipts add their
            // key count to TIC and their positive and firstTime values to TEP and TICPV. For
            // example, one Matched receipt closing two keys adds 1 to TIE and 2 to TIC.
            for (const auto& file : message.receipts) {
                n.receipts += file.outcome != ReceiptLoader::Outcome::NotReceipt &&
                              file.outcome != ReceiptLoader::Outcome::Unreadable;
                if (file.outcome != ReceiptLoader::Outcome::Matched)
                    continue;
                n.updated += int(file.keys.size());
                n.positive += file.positive;
                n.firstTime += file.firstTime;
            }
        }
        // The totals are printed in the order TIE=receipts, TEP=positive, TIC=updated,
        // TICPV=firstTime, and they are printed even when some file failed.
        c.output.line(QStringLiteral("TIE=%1 TEP=%2 TIC=%3 TICPV=%4")
                          .arg(n.receipts)
                          .arg(n.positive)
                          .arg(n.updated)
                          .arg(n.firstTime));
        c.output.flush();
        return failed ? Cli::Failed : Cli::Ok;
    }
};

} // namespace

std::unique_ptr<Command> receiptsCommand()
{
    return std::make_unique<ReceiptsCommand>();
}

} // namespace vespo
