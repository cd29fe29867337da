/*
 * Runs the archive backup and restore commands. Each one asks for a file, shows a wait window
 * whose bar runs from 0 to 1000, calls the backup or restore service synchronously with a progress
 * callback, and reports the result in a message. The date source can be injected. It names the
 * default backup file and the safety copy, and it is read once at construction for the restore
 * log, which then serves every restore in the run.
 */
#include "ArchiveMenu.h"

#include <QDir>
#include <QFileInfo>

#include "ArchiveBackup.h"
#include "ArchiveRestore.h"
#include "BackupFormat.h"
#include "Database.h"
#include "Dialogs.h"
#include "FWait.h"
#include "RunSettings.h"

namespace vespo {

namespace {

// The wait window's bar runs in thousandths: the totals may be bytes of a large file.
int permille(qint64 done, qint64 total)
{
    // Example: done 250 MB of 1000 MB gives 250; a done past the total is capped at 1000; a total
    // of 0 or less gives 0, so there is no division by zero.
    return total > 0 ? int(qMin<qint64>(1000, done * 1000 / total)) : 0;
}

} // namespace

// m_today is declared before m_log, so it is already set when m_log is built from it.
ArchiveMenu::ArchiveMenu(QWidget* parent, const RunSettings& settings, Database& db, Dialogs& dialogs,
                         std::function<QDate()> today)
    : QObject(parent), m_parent(parent), m_settings(settings), m_db(db), m_dialogs(dialogs),
      m_today(std::move(today)), m_log(settings.home, m_today())
{
}

void ArchiveMenu::createBackup()
{
    QString path = m_dialogs.saveFile(ArchiveBackup::dialogTitle(),
                                      QDir(m_settings.home).filePath(ArchiveBackup::defaultName(m_today())),
                                      BackupFormat::dialogFilter());
    if (path.isEmpty())
        return;
    // The extension is added only when the name has none, so a name the user typed with any suffix
    // is kept as it is.
    if (QFileInfo(path).suffix().isEmpty())
        path += BackupFormat::extension();

    FWait wait(m_parent);
    wait.setText(QStringLiteral("Creazione file di BackUP in corso...."));
    wait.setMaximum(1000);
    wait.show();
    // The write blocks this thread; the bar moves only through this callback.
    const auto result = ArchiveBackup(m_db).write(
        path, [&wait](qint64 done, qint64 total) { wait.setValue(permille(done, total)); });
    wait.close();
    if (result.error) {
        m_dialogs.message(QStringLiteral("Creazione file di BackUP non riuscita:\r") + *result.error,
                          programTitle(), Icon::Critical);
        return;
    }
    m_dialogs.message(QStringLiteral("Creazione file di BackUP terminata"));
}

void ArchiveMenu::restore(const std::function<void()>& rebuildList)
{
    // An empty path means the dialog was cancelled, and nothing is touched.
    const QString path =
        m_dialogs.openFile(ArchiveRestore::dialogTitle(), QString(), BackupFormat::dialogFilter());
    if (path.isEmpty())
        return;

    FWait wait(m_parent);
    wait.setMaximum(1000);
    ArchiveRestore::Options options;
    // The safety copy of the current archives goes into the home folder, named by today's date.
    options.safetyPath = QDir(m_settings.home).filePath(ArchiveBackup::safetyName(m_today()));
    // The wait window is shown only at the first progress report; its text follows the phase,
    // checking, safety copy or restore.
    options.progress = [&wait](ArchiveRestore::Phase phase, qint64 done, qint64 total) {
        using P = ArchiveRestore::Phase;
        wait.setText(phase == P::Checking ? QStringLiteral("Controllo del file di BackUP in corso....")
                     : phase == P::SafetyBackup
                         ? QStringLiteral("Copia di sicurezza degli archivi in corso....")
                         : QStringLiteral("Ripristino archivi in corso...."));
        if (!wait.isVisible())
            wait.show();
        wait.setValue(permille(done, total));
    };
    // The wait window is hidden so the question is not covered. Only an explicit Yes accepts the
    // refused rows; No is the default.
    options.acceptRefused = [&](const QList<ArchiveRestore::Refused>& refused) {
        wait.hide();
        return m_dialogs.ask(QStringLiteral("%1 righe del file non possono essere ripristinate.\r"
                                            "Sono elencate nel file %2\r\r"
                                            "Ripristinare gli archivi senza queste righe?")
                                 .arg(refused.size())
                                 .arg(QDir::toNativeSeparators(m_log.path())),
                             restoreTitle(), Buttons::YesNo, Icon::Question, Answer::No) == Answer::Yes;
    };
    const auto result = ArchiveRestore(m_db, m_log).run(path, options);
    wait.close();

    using O = ArchiveRestore::Outcome;
    // Only Restored changes the archives and rebuilds the list; Declined means the user said No to
    // the refused rows, so no message is shown.
    switch (result.outcome) {
    case O::Restored:
        m_dialogs.message(QStringLiteral("Ripristino terminato."), restoreTitle());
        if (rebuildList)
            rebuildList();
        return;
    case O::NotBackup:
        m_dialogs.message(
            QStringLiteral("Il file indicato non è un file di backUp di VESPO V2. Operazione annullata"));
        return;
    case O::Declined:
        return;
    case O::Unreadable:
        m_dialogs.message(QStringLiteral("Impossibile leggere il file di BackUP:\r") + result.error,
                          restoreTitle(), Icon::Critical);
        return;
    case O::SafetyFailed:
        m_dialogs.message(QStringLiteral("Copia di sicurezza non riuscita: ripristino annullato.\r") +
                              result.error,
                          restoreTitle(), Icon::Critical);
        return;
    case O::Failed:
        m_dialogs.message(
            QStringLiteral("Ripristino non riuscito: gli archivi non sono stati modificati.\r") +
                result.error,
            restoreTitle(), Icon::Critical);
        return;
    }
}

} // namespace vespo
