#pragma once

#include <QStringList>
#include <QTextStream>

namespace vespo {

// The headless commands: "vespo --home DIR init | list | codici TABLE FILE".
class Cli
{
  public:
    enum ExitCode
    {
        Ok = 0,
        Failed = 1,
        Usage = 2,
        StartupFailed = 3
    };

    // arguments without the program name; the program folder is defaultHome unless
    // --home names one; out and err receive the command's output.
    static int run(const QStringList& arguments, const QString& defaultHome, QTextStream& out,
                   QTextStream& err);

    // True when the arguments name a command (otherwise the windows open).
    static bool isCommand(const QStringList& arguments);
    static QString homeOption(const QStringList& arguments);

    static QString usage();
};

} // namespace vespo
