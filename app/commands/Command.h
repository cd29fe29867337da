#pragma once

#include <QList>
#include <QString>

#include "CommandContext.h"
#include "OptionParser.h"

namespace vespo {

// A headless command: its name, what it does, its arguments and options for the
// help, and its handler, which returns one of the exit codes of Cli.
class Command
{
  public:
    virtual ~Command() = default;

    virtual QString name() const = 0;
    // The arguments after the name, for "Uso: ..." lines.
    virtual QString synopsis() const = 0;
    // What it does in one line, for the list of commands and the manual page's index.
    virtual QString summary() const = 0;
    // What it does in full, in lines; its own help joins them into a sentence.
    virtual QStringList description() const = 0;
    virtual QList<OptionParser::Option> options() const { return {}; }
    // False for a command that runs the start-up steps itself (init).
    virtual bool needsStartup() const { return true; }
    // True for a command that lays out text and pages (print): it runs with Qt's GUI
    // classes on the offscreen platform, no display needed.
    virtual bool drawsPages() const { return false; }

    virtual int run(CommandContext& context) const = 0;
};

} // namespace vespo
