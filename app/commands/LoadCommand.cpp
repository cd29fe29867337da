#include <QDir>
#include <QFileInfo>

#include "Cli.h"
#include "Command.h"
#include "ConsoleDialogs.h"
#include "FileCommands.h"
#include "RequestLoader.h"
#include "Startup.h"

namespace vespo {

namespace {

// Whether a headless load attaches the files: the options decide; without them the
// attachment policy for loading, where only "S" attaches ("C" would ask, and there
// is nobody to ask).
bool attachOnLoad(bool attachYes, bool attachNo, const RunSettings& settings)
{
    return attachYes || (!attachNo && settings.policy.mode(AttachmentPolicy::Operation::Load) ==
                                          AttachmentPolicy::Mode::Always);
}

QString resultLine(const RequestLoader::FileResult& r)
{
    using O = RequestLoader::Outcome;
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
    if (r.attached)
        line += QStringLiteral(", allegata");
    else if (!r.attachError.isEmpty())
        line += QStringLiteral(", allegato non riuscito: ") + r.attachError;
    for (const QString& warning : r.warnings)
        line += QStringLiteral("; ") + warning;
    return line;
}

// "load": the request files in the order given, one line per file; without
// --sostituisci a stored request is kept.
class LoadCommand : public Command
{
  public:
    QString name() const override { return QStringLiteral("load"); }
    QString synopsis() const override
    {
        return QStringLiteral("[--sostituisci] [--allega|--non-allegare] FILE...");
    }
    QStringList description() const override
    {
        return {QStringLiteral("carica i file di indagine (una riga per file); senza"),
                QStringLiteral("--sostituisci un'indagine già registrata resta com'è")};
    }
    QList<OptionParser::Option> options() const override
    {
        return {
            {QStringLiteral("sostituisci"), QStringLiteral("Sostituisce le indagini già registrate."), {}},
            {QStringLiteral("allega"), QStringLiteral("Allega i file alle indagini."), {}},
            {QStringLiteral("non-allegare"), QStringLiteral("Non allega i file alle indagini."), {}}};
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
        RequestLoader::Options options;
        options.attach = attachOnLoad(attachYes, attachNo, settings);
        c.dialogs.setAnswer(c.options.isSet(QStringLiteral("sostituisci")) ? Answer::Yes : Answer::No);
        const FileCommands commands;
        RequestLoader loader(*c.startup->database(), c.dialogs, settings, c.startup->log(), commands);
        QStringList files;
        for (const QString& file : c.arguments)
            files << QFileInfo(file).absoluteFilePath();
        bool failed = false;
        for (const auto& result : loader.load(files, options)) {
            c.output.line(resultLine(result));
            failed = failed || result.failed();
        }
        c.output.flush();
        return failed ? Cli::Failed : Cli::Ok;
    }
};

} // namespace

std::unique_ptr<Command> loadCommand()
{
    return std::make_unique<LoadCommand>();
}

} // namespace vespo
