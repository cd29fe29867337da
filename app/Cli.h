#pragma once

#include <QStringList>
#include <QTextStream>

#include "OptionParser.h"

namespace vespo {

class Command;

// The headless commands: "vespo [--home DIR] COMMAND ...", one file per command in
// commands/. Results go to standard output, messages to standard error.
class Cli
{
  public:
    enum ExitCode
    {
        Ok = 0,
        Failed = 1, // the command, or some of the items it was given, failed
        Usage = 2,  // wrong arguments
        StartupFailed = 3
    };

    // arguments without the program name; the program folder is defaultHome unless
    // --home names one; out and err receive the command's output.
    static int run(const QStringList& arguments, const QString& defaultHome, QTextStream& out,
                   QTextStream& err);

    // True when the arguments name a command or ask for help (otherwise the windows open).
    static bool isCommand(const QStringList& arguments);
    static QString homeOption(const QStringList& arguments);
    // True when the command named needs Qt's GUI classes (Command::drawsPages).
    static bool drawsPages(const QStringList& arguments);

    // The help of the program ("vespo --help") and of one command ("vespo load --help").
    static QString usage();
    static QString help(const Command& command);
    // "Uso: vespo --home CARTELLA load ...", for a command given wrong arguments.
    static QString usageLine(const Command& command);
    // The options every command takes, and the exit codes, as the help lists them.
    static QList<OptionParser::Option> globalOptions();
    static QString exitCodes();
};

} // namespace vespo
