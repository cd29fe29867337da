#pragma once

#include <QList>
#include <QString>

#include "CommandOutput.h"
#include "OptionParser.h"

namespace vespo {

class ConsoleDialogs;
class Startup;

// What a command's handler is given: the program folder, its arguments and options,
// the output, the dialogs that write to standard error and, once the start-up
// steps have run, the started program (null for a command that runs them itself).
struct CommandContext
{
    QString home;
    QStringList arguments; // those after the command's name
    const OptionParser& options;
    CommandOutput& output;
    ConsoleDialogs& dialogs;
    Startup* startup = nullptr;
};

// A headless command: its name, what it does, its arguments and options for the
// help, and its handler, which returns one of the exit codes of Cli.
class Command
{
  public:
    virtual ~Command() = default;

    virtual QString name() const = 0;
    // The arguments after the name, for "Uso: ..." lines.
    virtual QString synopsis() const = 0;
    // One or more lines for the help; the first one is also the summary of the list.
    virtual QStringList description() const = 0;
    virtual QList<OptionParser::Option> options() const { return {}; }
    // False for a command that runs the start-up steps itself (init).
    virtual bool needsStartup() const { return true; }

    virtual int run(CommandContext& context) const = 0;
};

} // namespace vespo
