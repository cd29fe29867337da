#include <QDir>
#include <QFileInfo>

#include "Cli.h"
#include "Command.h"
#include "ConsoleDialogs.h"
#include "FileCommands.h"
#include "ReceiptLoader.h"
#include "Startup.h"

namespace vespo {

namespace {

QString resultLine(const ReceiptLoader::FileResult& r)
{
    using O = ReceiptLoader::Outcome;
    QString line = QDir::toNativeSeparators(r.path) + QStringLiteral(": ");
    switch (r.outcome) {
    case O::Matched:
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
    line += attachmentSuffix(r.attached, r.attachError);
    return line;
}

// "receipts": the diagnostic receipts in the order given, one line per file, then
// the four counters of the loading.
class ReceiptsCommand : public Command
{
  public:
    QString name() const override { return QStringLiteral("receipts"); }
    QString synopsis() const override { return QStringLiteral("[--allega|--non-allegare] FILE..."); }
    QStringList description() const override
    {
        return {QStringLiteral("carica le ricevute di diagnostico (una riga per file) e chiude"),
                QStringLiteral("le indagini che nominano; poi i totali TIE, TEP, TIC e TICPV")};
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
        if (c.arguments.isEmpty() || (attachYes && attachNo)) {
            c.output.message(Cli::usageLine(*this));
            return Cli::Usage;
        }
        const RunSettings& settings = c.startup->settings();
        // Without an option only the policy "S" attaches: "C" would ask, and there is nobody to ask.
        const bool attach =
            attachYes || (!attachNo && settings.policy.mode(AttachmentPolicy::Operation::Receipt) ==
                                           AttachmentPolicy::Mode::Always);
        QStringList files;
        for (const QString& file : std::as_const(c.arguments))
            files << QFileInfo(file).absoluteFilePath();
        const FileCommands commands;
        ReceiptLoader loader(*c.startup->database(), c.dialogs, settings, c.startup->log(), commands);
        const ReceiptLoader::Result result = loader.load(files, attach);
        bool failed = false;
        for (const auto& file : result.files) {
            c.output.line(resultLine(file));
            failed = failed || file.failed();
        }
        const ReceiptLoader::Counters& n = result.counters;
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
