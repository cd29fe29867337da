/*
 * Parses the headless command line, runs one command from CommandList and returns one of Cli's
 * exit codes. Parsing happens twice. The first pass knows every command's options, so an option's
 * value is never taken for the command's name. The second pass knows only the found command's
 * options and the global ones. The help, version and usage texts are built from the same command
 * list and option descriptions. A command that needs start-up gets a Startup run first, and its
 * address is put in the context before the handler runs.
 */
#include "Cli.h"

#include <QDate>
#include <QDir>

#include "Bootstrap.h"
#include "CommandList.h"
#include "ConsoleDialogs.h"
#include "ProgramVersion.h"
#include "Startup.h"

namespace vespo {

QList<OptionParser::Option> Cli::globalOptions()
{
    return {{QStringLiteral("home"),
             QStringLiteral("Cartella del programma (senza: $VESPO_HOME, altrimenti ~/.local/share/vespo)."),
             QStringLiteral("CARTELLA")},
            {QStringLiteral("help"), QStringLiteral("Mostra questo aiuto (anche -h)."), {}},
            {QStringLiteral("version"), QStringLiteral("Mostra la versione del programma."), {}}};
}

QString Cli::exitCodes()
{
    return QStringLiteral(
        "Codici di uscita:\n"
        "  0  fatto\n"
        "  1  il comando non è riuscito (load: almeno un file non caricato o non allegato)\n"
        "  2  argomenti sbagliati\n"
        "  3  avvio non riuscito (il messaggio dice perché)\n");
}

namespace {

// The command's line in the list of commands: its name, then what it does from the 24th column.
QString listEntry(const Command& command)
{
    // Example: name "load" gives "  load" padded to 23 characters and then a space, so the summary
    // starts at column 24; leftJustified does not truncate here, so a longer name only pushes the
    // summary to the right.
    return (QStringLiteral("  ") + command.name()).leftJustified(23) + QLatin1Char(' ') + command.summary() +
           QLatin1Char('\n');
}

} // namespace

bool Cli::isCommand(const QStringList& arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // The argument after --home is its value and is skipped, so in "--home list" the word list
        // is not read as a command.
        if (arguments[i] == QLatin1String("--home")) {
            ++i;
            continue;
        }
        // The first word without a leading dash counts as a command; for example, ["--home", "/d",
        // "list"] returns true at "list". The form "--home=X" starts with a dash and is passed
        // over.
        if (!arguments[i].startsWith(QLatin1Char('-')))
            return true;
        if (arguments[i] == QLatin1String("--help") || arguments[i] == QLatin1String("-h") ||
            arguments[i] == QLatin1String("--version"))
            return true;
    }
    // Only options, for example just "--home DIR", means the windows open.
    return false;
}

bool Cli::drawsPages(const QStringList& arguments)
{
    // The first argument that matches a command's name decides; if none matches, the result is
    // false.
    for (const QString& argument : arguments)
        if (const Command* command = CommandList::find(argument))
            return command->drawsPages();
    return false;
}

QString Cli::homeOption(const QStringList& arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // Accepts both "--home DIR" and "--home=DIR", and the first one found wins; a final
        // "--home" with no value after it is skipped. 7 is the length of "--home=".
        if (arguments[i] == QLatin1String("--home") && i + 1 < arguments.size())
            return arguments[i + 1];
        if (arguments[i].startsWith(QLatin1String("--home=")))
            return arguments[i].mid(7);
    }
    // An empty string means no --home was given.
    return {};
}

QString Cli::usage()
{
    QString text = QStringLiteral("Uso: vespo [--home CARTELLA] [COMANDO]\n"
                                  "Senza comando si apre il programma.\n"
                                  "Comandi:\n");
    for (const auto& command : CommandList::all())
        text += listEntry(*command);
    text += QStringLiteral("Opzioni:\n") + OptionParser::describe(globalOptions());
    text += QStringLiteral("\"vespo COMANDO --help\" mostra l'aiuto di un comando.\n") + exitCodes();
    return text;
}

QString Cli::help(const Command& command)
{
    QString text = QStringLiteral("Uso: vespo [--home CARTELLA] ") + command.name() +
                   (command.synopsis().isEmpty() ? QString() : QLatin1Char(' ') + command.synopsis()) +
                   QLatin1Char('\n');
    // The description lines are joined with spaces, the first letter is capitalized and a full
    // stop is added; an empty description adds no line.
    if (QString what = command.description().join(QLatin1Char(' ')); !what.isEmpty()) {
        what[0] = what[0].toUpper();
        text += what + QStringLiteral(".\n");
    }
    // The command's own options are listed before the global ones.
    text += QStringLiteral("Opzioni:\n") + OptionParser::describe(command.options() + globalOptions());
    return text + exitCodes();
}

QString Cli::usageLine(const Command& command)
{
    // Unlike help, --home is shown without brackets.
    return QStringLiteral("Uso: vespo --home CARTELLA ") + command.name() +
           (command.synopsis().isEmpty() ? QString() : QLatin1Char(' ') + command.synopsis());
}

int Cli::run(const QStringList& arguments, const QString& defaultHome, QTextStream& out, QTextStream& err)
{
    CommandOutput output(out, err);
    // First the command's name, with every option known, so that an option's value
    // is not taken for it; then the arguments again with that command's options only.
    QList<OptionParser::Option> everyOption = globalOptions();
    for (const auto& command : CommandList::all())
        everyOption += command->options();
    OptionParser first(everyOption);
    // A parse error here is reported with the whole program's usage, because no command is known
    // yet.
    if (!first.parse(arguments)) {
        output.errorText(first.error() + QLatin1Char('\n') + usage());
        return Usage;
    }
    // --version wins over everything else, the command name included.
    if (first.isSet(QStringLiteral("version"))) {
        output.text(ProgramVersion::text());
        return Ok;
    }
    // With no positional argument, --help prints the usage to standard output and exits with Ok;
    // otherwise the usage goes to standard error as a usage error.
    if (first.positional().isEmpty()) {
        if (first.isSet(QStringLiteral("help"))) {
            output.text(usage());
            return Ok;
        }
        output.errorText(usage());
        return Usage;
    }
    // The first positional argument is the command's name; the rest become the context's
    // arguments.
    const QString name = first.positional().first();
    const Command* command = CommandList::find(name);
    if (!command) {
        output.errorText(QStringLiteral("Comando sconosciuto: ") + name + QLatin1Char('\n') + usage());
        return Usage;
    }
    // Second pass: an option that belongs to another command is now rejected, and the error shows
    // only this command's usage line.
    OptionParser options(command->options() + globalOptions());
    if (!options.parse(arguments)) {
        output.errorText(options.error() + QLatin1Char('\n') + usageLine(*command) + QLatin1Char('\n'));
        return Usage;
    }
    if (options.isSet(QStringLiteral("help"))) {
        output.text(help(*command));
        return Ok;
    }
    // --home wins over defaultHome, and the path is made absolute against the current directory.
    const QString home =
        QDir(options.isSet(QStringLiteral("home")) ? options.value(QStringLiteral("home")) : defaultHome)
            .absolutePath();
    ConsoleDialogs dialogs(err);
    CommandContext context{home, options.positional().mid(1), options, output, dialogs};
    // A command such as init runs without start-up, and its context keeps a null startup.
    if (!command->needsStartup())
        return command->run(context);
    // If start-up fails, the result is 3 and the command never runs; the startup object lives
    // until the handler returns, because the context holds its address.
    Startup startup(home, dialogs, QDate::currentDate(), Bootstrap::hooks(dialogs));
    if (!startup.run())
        return StartupFailed;
    context.startup = &startup;
    return command->run(context);
}

} // namespace vespo
