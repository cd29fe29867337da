/*
 * Provides the backup command. It writes the started database's archives to one file through
 * ArchiveBackup, prints one line per table with its row count, and ends with a message that names
 * the file.
 */
#include <QDir>
#include <QFileInfo>

#include "ArchiveBackup.h"
#include "Cli.h"
#include "Command.h"
#include "Startup.h"

namespace vespo {

namespace {

// "backup": writes the archives to a backup file, one line per table with its rows.
class BackupCommand : public Command
{
  public:
    QString name() const override { return QStringLiteral("backup"); }
    QString synopsis() const override { return QStringLiteral("FILE"); }
    QString summary() const override { return QStringLiteral("crea un file di backup degli archivi (.V2D)"); }
    QStringList description() const override
    {
        return {QStringLiteral("crea un file di backup degli archivi (.V2D)")};
    }

    int run(CommandContext& c) const override
    {
        // Exactly one argument is needed; otherwise the usage line goes to standard error and the
        // exit code is 2.
        if (c.arguments.size() != 1) {
            c.output.message(Cli::usageLine(*this));
            return Cli::Usage;
        }
        // The path is made absolute against the current directory, so the final message names the
        // full path.
        const QString path = QFileInfo(c.arguments.first()).absoluteFilePath();
        const auto result = ArchiveBackup(*c.startup->database()).write(path);
        // An error leaves no results to print; only the message is written and the exit code is 1.
        if (result.error) {
            c.output.message(*result.error);
            return Cli::Failed;
        }
        // One line per table; for example, a table T with 12 rows prints "T: 12 righe".
        for (const auto& [table, rows] : result.rows)
            c.output.line(table + QStringLiteral(": ") + QString::number(rows) + QStringLiteral(" righe"));
        // Standard output is flushed before the closing message on standard error, so the results
        // come first when both share a terminal.
        c.output.flush();
        c.output.message(QStringLiteral("Creazione file di BackUP terminata: ") +
                         QDir::toNativeSeparators(path) +
                         (result.unicode ? QStringLiteral(" (UTF-8)") : QString()));
        return Cli::Ok;
    }
};

} // namespace

std::unique_ptr<Command> backupCommand()
{
    return std::make_unique<BackupCommand>();
}

} // namespace vespo
