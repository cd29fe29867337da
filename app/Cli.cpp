#include "Cli.h"

#include <QCommandLineParser>
#include <QDate>
#include <QDir>
#include <QFileInfo>

#include "Bootstrap.h"
#include "CodeTableLoader.h"
#include "ConsoleDialogs.h"
#include "FileCommands.h"
#include "Installer.h"
#include "ReportTable.h"
#include "RequestListQuery.h"
#include "RequestLoader.h"
#include "Startup.h"
#include "TextFile.h"

namespace vespo {

namespace {

struct Command
{
    QString home;
    QString name;
    QStringList arguments;
    QCommandLineParser* parser;
};

std::optional<RequestState> stateFromText(const QString& text)
{
    if (text.isEmpty() || text == QLatin1String("da-rispondere"))
        return RequestState::ToAnswer;
    if (text == QLatin1String("risposte"))
        return RequestState::Answered;
    if (text == QLatin1String("chiuse"))
        return RequestState::Closed;
    return std::nullopt;
}

QString cell(QString value)
{
    return value.replace(QLatin1Char('\t'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '))
        .replace(QLatin1Char('\r'), QLatin1Char(' '));
}

int init(const Command& c, QTextStream& out, QTextStream& err)
{
    ConsoleDialogs dialogs(err);
    Installer installer(c.home, dialogs);
    QString done;
    switch (installer.install()) {
    case Installer::Result::AlreadyInstalled:
        out << "Installazione già presente in " << QDir::toNativeSeparators(c.home) << ": nessuna modifica."
            << Qt::endl;
        return Cli::Ok;
    case Installer::Result::Failed:
        err << installer.error() << Qt::endl;
        return Cli::Failed;
    case Installer::Result::Created:
        done = QStringLiteral("Installazione creata in ") + QDir::toNativeSeparators(c.home);
        break;
    case Installer::Result::ServerCreated:
        done = QStringLiteral("Tabelle create nel database sul server; installazione pronta in ") +
               QDir::toNativeSeparators(c.home);
        break;
    case Installer::Result::ServerExisting:
        done =
            QStringLiteral(
                "Database sul server già presente: aggiornato dai passi di avvio; installazione pronta in ") +
            QDir::toNativeSeparators(c.home);
        break;
    }
    // The start-up steps bring an existing server database to the current tables.
    Startup startup(c.home, dialogs, QDate::currentDate(), Bootstrap::hooks(dialogs));
    if (!startup.run())
        return Cli::StartupFailed;
    out << done << Qt::endl;
    return Cli::Ok;
}

int list(Startup& startup, const Command& c, QTextStream& out, QTextStream& err)
{
    const auto state = stateFromText(c.parser->value(QStringLiteral("stato")));
    if (!state) {
        err << "Stato non valido: " << c.parser->value(QStringLiteral("stato"))
            << " (ammessi: da-rispondere, risposte, chiuse)" << Qt::endl;
        return Cli::Usage;
    }
    SessionState list;
    list.current = *state;
    list.rowLimit =
        c.parser->isSet(QStringLiteral("tutte")) ? SessionState::fullLimit : SessionState::shortLimit;
    list.operatorCode = c.parser->value(QStringLiteral("operatore")).trimmed();
    RequestListQuery::Result result;
    if (auto error = RequestListQuery::run(*startup.database(), list, &result)) {
        err << "Errore nella lettura delle indagini: " << error->describe() << Qt::endl;
        return Cli::Failed;
    }
    // The columns the list shows: the "CSR..." ones stay hidden there.
    QList<int> shown;
    for (int c = 0; c < result.titles.size(); ++c)
        if (!ReportTable::isHidden(result.titles[c]))
            shown << c;
    const auto line = [&](const QStringList& values) {
        QStringList cells;
        for (int c : std::as_const(shown))
            cells << cell(values.value(c));
        out << cells.join(QLatin1Char('\t')) << '\n';
    };
    line(result.titles);
    for (const QStringList& row : std::as_const(result.rows))
        line(row);
    out.flush();
    return Cli::Ok;
}

int codes(Startup& startup, const Command& c, QTextStream& out, QTextStream& err)
{
    if (c.arguments.size() != 2) {
        err << "Uso: vespo --home CARTELLA codici TABELLA FILE" << Qt::endl;
        return Cli::Usage;
    }
    const QString table = c.arguments[0].toUpper();
    const auto text = TextFile::read(c.arguments[1]);
    if (!text) {
        err << "File non leggibile: " << c.arguments[1] << Qt::endl;
        return Cli::Failed;
    }
    QString error;
    const auto rows = CodeTableLoader::parse(table, *text, &error);
    if (!rows) {
        err << QFileInfo(c.arguments[1]).fileName() << ": " << error << Qt::endl;
        return Cli::Failed;
    }
    if (auto dbError = CodeTableLoader::replace(*startup.database(), table, *rows)) {
        err << table << ": " << dbError->describe() << Qt::endl;
        return Cli::Failed;
    }
    out << table << ": " << rows->size() << " righe caricate." << Qt::endl;
    return Cli::Ok;
}

QString loadLine(const RequestLoader::FileResult& r)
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
    return cell(line);
}

// "load": the request files in the order given; without --sostituisci a stored
// request is kept. "C" (ask) attaches only with --allega: there is nobody to ask.
int load(Startup& startup, const Command& c, ConsoleDialogs& dialogs, QTextStream& out, QTextStream& err)
{
    const bool attachYes = c.parser->isSet(QStringLiteral("allega"));
    const bool attachNo = c.parser->isSet(QStringLiteral("non-allegare"));
    if (c.arguments.isEmpty() || (attachYes && attachNo)) {
        err << "Uso: vespo --home CARTELLA load [--sostituisci] [--allega|--non-allegare] FILE..."
            << Qt::endl;
        return Cli::Usage;
    }
    const RunSettings& settings = startup.settings();
    RequestLoader::Options options;
    options.attach = attachYes || (!attachNo && settings.policy.mode(AttachmentPolicy::Operation::Load) ==
                                                    AttachmentPolicy::Mode::Always);
    dialogs.setAnswer(c.parser->isSet(QStringLiteral("sostituisci")) ? Answer::Yes : Answer::No);
    const FileCommands commands;
    RequestLoader loader(*startup.database(), dialogs, settings, startup.log(), commands);
    QStringList files;
    for (const QString& file : c.arguments)
        files << QFileInfo(file).absoluteFilePath();
    bool failed = false;
    for (const auto& result : loader.load(files, options)) {
        out << loadLine(result) << '\n';
        failed = failed || result.failed();
    }
    out.flush();
    return failed ? Cli::Failed : Cli::Ok;
}

} // namespace

bool Cli::isCommand(const QStringList& arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--home")) {
            ++i;
            continue;
        }
        if (!arguments[i].startsWith(QLatin1Char('-')))
            return true;
        if (arguments[i] == QLatin1String("--help") || arguments[i] == QLatin1String("-h"))
            return true;
    }
    return false;
}

QString Cli::homeOption(const QStringList& arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--home") && i + 1 < arguments.size())
            return arguments[i + 1];
        if (arguments[i].startsWith(QLatin1String("--home=")))
            return arguments[i].mid(7);
    }
    return {};
}

QString Cli::usage()
{
    return QStringLiteral(
        "Uso: vespo [--home CARTELLA] [COMANDO]\n"
        "Senza comando si apre il programma.\n"
        "Comandi:\n"
        "  init                          crea una nuova installazione nella cartella\n"
        "  list [--stato S] [--tutte] [--operatore CF]\n"
        "                                elenca le indagini (S: da-rispondere, risposte, chiuse)\n"
        "  codici TABELLA FILE           carica una tabella di codici da un file COD;DES\n"
        "  load [--sostituisci] [--allega|--non-allegare] FILE...\n"
        "                                carica i file di indagine (una riga per file); senza\n"
        "                                --sostituisci un'indagine già registrata resta com'è\n");
}

int Cli::run(const QStringList& arguments, const QString& defaultHome, QTextStream& out, QTextStream& err)
{
    QCommandLineParser parser;
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    parser.addOptions(
        {{QStringLiteral("home"), QStringLiteral("Cartella del programma."), QStringLiteral("DIR")},
         {QStringLiteral("stato"), QStringLiteral("Elenco da mostrare."), QStringLiteral("STATO")},
         {QStringLiteral("tutte"), QStringLiteral("Tutte le indagini, non solo le ultime 200.")},
         {QStringLiteral("operatore"), QStringLiteral("Solo un operatore."), QStringLiteral("CF")},
         {QStringLiteral("sostituisci"), QStringLiteral("Sostituisce le indagini già registrate.")},
         {QStringLiteral("allega"), QStringLiteral("Allega i file alle indagini.")},
         {QStringLiteral("non-allegare"), QStringLiteral("Non allega i file alle indagini.")}});
    if (!parser.parse(QStringList{QStringLiteral("vespo")} + arguments)) {
        err << parser.errorText() << '\n' << usage() << Qt::flush;
        return Usage;
    }
    QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) {
        err << usage() << Qt::flush;
        return Usage;
    }
    Command c{QDir(parser.value(QStringLiteral("home"))).absolutePath(), positional.takeFirst(), positional,
              &parser};
    if (!parser.isSet(QStringLiteral("home")))
        c.home = QDir(defaultHome).absolutePath();

    if (c.name == QLatin1String("init"))
        return init(c, out, err);

    const QStringList known{QStringLiteral("list"), QStringLiteral("codici"), QStringLiteral("load")};
    if (!known.contains(c.name)) {
        err << "Comando sconosciuto: " << c.name << '\n' << usage() << Qt::flush;
        return Usage;
    }
    ConsoleDialogs dialogs(err);
    Startup startup(c.home, dialogs, QDate::currentDate(), Bootstrap::hooks(dialogs));
    if (!startup.run())
        return StartupFailed;
    if (c.name == QLatin1String("list"))
        return list(startup, c, out, err);
    if (c.name == QLatin1String("load"))
        return load(startup, c, dialogs, out, err);
    return codes(startup, c, out, err);
}

} // namespace vespo
