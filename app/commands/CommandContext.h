#pragma once

#include <QStringList>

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

} // namespace vespo
