/*
 * Implements the "restore" command line: ArchiveRestore replaces the archives from the backup file
 * given. Before that, it writes a safety backup named by ArchiveBackup::safetyName for today into
 * the program folder, and it logs through a RestoreLog for the same day. Refused lines are printed
 * one per line, the outcome chooses the closing message, and on success the restored row count of
 * each table follows.
 */
#include <QDate>
#include <QDir>
#include <QFileInfo>

#include "ArchiveBackup.h"
#include "ArchiveRestore.h"
#include "Cli.h"
#include "Command.h"
#include "RestoreLog.h"
#include "Startup.h"

namespace vespo {

namespace {

// Formats a refused line from its number, table, first value and reason. The multi-argument arg
// fills %2 to %4 in one pass, so a value containing a percent sign is not substituted again.
QString refusedLine(const ArchiveRestore::Refused& r)
{
    return QStringLiteral("riga %1: rifiutata (%2, anagrafica %3): %4")
        .arg(r.line)
        .arg(r.table, r.firstValue, r.reason);
}

// "restore": replaces the archives with a backup file, after the safety backup in
// the program folder. Lines that cannot be restored stop it unless --salta-errori.
class RestoreCommand : public Command
{
  public:
    QString name() const override { return QStringLiteral("restore"); }
    QString synopsis() const override { return QStringLiteral("[--salta-errori] FILE"); }
    QString summary() const override
    {
        return QStringLiteral("ripristina gli archivi da un file di backup (.V2D)");
    }
    QStringList description() const override
    {
        return {QStringLiteral("ripristina gli archivi da un file di backup (.V2D), dopo la copia"),
                QStringLiteral("di sicurezza BFRR_aaaammgg.V2D; le righe rifiutate lo annullano")};
    }
    QList<OptionParser::Option> options() const override
    {
        return {{QStringLiteral("salta-errori"),
                 QStringLiteral("Ripristina le altre righe quando alcune sono rifiutate."),
                 {}}};
    }

    int run(CommandContext& c) const override
    {
        if (c.arguments.size() != 1) {
            c.output.message(Cli::usageLine(*this));
            return Cli::Usage;
        }
        // today is read once, so the log and the safety backup carry the same day.
        const QDate today = QDate::currentDate();
        RestoreLog log(c.home, today);
        ArchiveRestore::Options options;
        options.safetyPath = QDir(c.home).filePath(ArchiveBackup::safetyName(today));
        const bool skip = c.options.isSet(QStringLiteral("salta-errori"));
        // The callback ignores the refused list and answers with --salta-errori alone: without
        // that option, any refused line declines the restore.
        options.acceptRefused = [skip](const QList<ArchiveRestore::Refused>&) { return skip; };
        const auto result = ArchiveRestore(*c.startup->database(), log)
                                .run(QFileInfo(c.arguments.first()).absoluteFilePath(), options);
        // Refused lines are printed before the outcome is examined, so they appear also when the
        // restore was declined.
        for (const auto& refused : result.refused)
            c.output.line(refusedLine(refused));
        using O = ArchiveRestore::Outcome;
        switch (result.outcome) {
        case O::Restored:
            break;
        case O::NotBackup:
            // Standard output is flushed before each error goes to standard error, keeping the
            // printed lines ahead of the message.
            c.output.flush();
            c.output.message(
                QStringLiteral("Il file indicato non è un file di backUp di VESPO V2. Operazione annullata"));
            return Cli::Failed;
        case O::Unreadable:
            c.output.flush();
            c.output.message(QStringLiteral("Impossibile leggere il file: ") + result.error);
            return Cli::Failed;
        case O::Declined:
            c.output.flush();
            c.output.message(
                QStringLiteral("Ripristino annullato: %1 righe non ripristinabili (elencate in %2); "
                               "con --salta-errori si ripristinano le altre. Archivi invariati.")
                    .arg(result.refused.size())
                    .arg(QDir::toNativeSeparators(log.path())));
            return Cli::Failed;
        case O::SafetyFailed:
            c.output.flush();
            c.output.message(QStringLiteral("Copia di sicurezza non riuscita, ripristino annullato: ") +
                             result.error);
            return Cli::Failed;
        case O::Failed:
            c.output.flush();
            c.output.message(QStringLiteral("Ripristino non riuscito, archivi invariati: ") + result.error);
            return Cli::Failed;
        }
        // Only a Restored outcome reaches this loop.
        for (const auto& [table, rows] : result.rows)
            c.output.line(table + QStringLiteral(": ") + QString::number(rows) +
                          QStringLiteral(" righe ripristinate"));
        c.output.flush();
        c.output.message(QStringLiteral("Ripristino terminato."));
        // A completed restore still returns Failed when lines were skipped with --salta-errori.
        return result.refused.isEmpty() ? Cli::Ok : Cli::Failed;
    }
};

} // namespace

std::unique_ptr<Command> restoreCommand()
{
    return std::make_unique<RestoreCommand>();
}

} // namespace vespo
