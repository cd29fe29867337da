/*
 * Loads requests either from files the user picks or from the PEC mailbox. It decides once per
 * run, from the Load mode of the attachment policy, whether to attach files, and shows a wait
 * window with progress. Picked files are split: request files go to RequestLoader and saved mail
 * messages go to MailLoader. The mailbox goes through PecFetch. All of them write to a debug log
 * named DebugList.txt in the home folder.
 */
#include "RequestLoading.h"

#include <QDir>
#include <QFileInfo>

#include "FWait.h"
#include "MailLoader.h"
#include "PecFetch.h"

namespace vespo {

namespace {

DebugLog debugLog(const RunSettings& settings)
{
    // The config's debug flag is passed to the log.
    return DebugLog(QDir(settings.home).filePath(QStringLiteral("DebugList.txt")), settings.config.debug);
}

} // namespace

QList<RequestLoader::FileResult> RequestLoading::run(QWidget* parent, RunSettings& settings, Database& db,
                                                     Dialogs& dialogs, std::function<void()> rebuildList)
{
    const QStringList chosen =
        dialogs.openFiles(RequestLoader::dialogTitle(), QString(), RequestLoader::dialogFilter());
    // A cancelled dialog returns an empty list and nothing is loaded.
    if (chosen.isEmpty())
        return {};
    // Saved mail messages are loaded after the request files, each on its own.
    QStringList files, messages;
    // Each file goes to the messages list or the request-files list, keeping its order within that
    // list.
    for (const QString& file : chosen)
        (MailLoader::isMessageFile(file) ? messages : files) << file;
    RequestLoader::Options options;
    // The decision is made before the wait window opens, so any question it asks is not covered,
    // and it holds for every file of the run.
    options.attach =
        RequestLoader::attachDecision(settings.policy.mode(AttachmentPolicy::Operation::Load), dialogs);
    options.rebuildList = rebuildList;

    FWait wait(parent);
    wait.setText(QStringLiteral("Caricamento indagini in corso...."));
    // One step for each chosen file. Request files take steps from 0, messages come after them:
    // with 3 files and 2 messages, the messages are at 3 and 4.
    wait.setMaximum(int(chosen.size()));
    wait.show();
    options.progress = [&wait](int index, int total, const QString& path) {
        wait.setText(index < total ? QStringLiteral("Caricamento indagine %1 di %2\n%3")
                                         .arg(index + 1)
                                         .arg(total)
                                         .arg(QFileInfo(path).fileName())
                                   : QStringLiteral("Caricamento indagini completato"));
        wait.setValue(index);
    };

    const FileCommands commands;
    const DebugLog log = debugLog(settings);
    QList<RequestLoader::FileResult> results;
    if (!files.isEmpty()) {
        RequestLoader loader(db, dialogs, settings, log, commands);
        // The loader receives rebuildList through the options, so its own calls cover the request
        // files.
        results = loader.load(files, options);
    }
    if (!messages.isEmpty()) {
        MailLoader mail(db, dialogs, settings, log, commands);
        for (int i = 0; i < messages.size(); ++i) {
            wait.setText(QStringLiteral("Caricamento messaggio %1 di %2\n%3")
                             .arg(i + 1)
                             .arg(messages.size())
                             .arg(QFileInfo(messages[i]).fileName()));
            wait.setValue(int(files.size()) + i);
            // Each message may hold several requests; all of them are added to the results.
            results << mail.loadFile(messages[i], options.attach).requests;
        }
        // The list is rebuilt once, after all messages, not after each one.
        if (rebuildList)
            rebuildList();
    }
    wait.close();
    return results;
}

PecFetch::Result RequestLoading::fetchMailbox(QWidget* parent, RunSettings& settings, Database& db,
                                              Dialogs& dialogs, std::function<void()> rebuildList)
{
    const QString title = QStringLiteral("Scarica da PEC");
    // Decided before connecting, so any question comes before the wait window.
    const bool attach =
        RequestLoader::attachDecision(settings.policy.mode(AttachmentPolicy::Operation::Load), dialogs);
    FWait wait(parent);
    wait.setText(QStringLiteral("Collegamento alla casella PEC in corso...."));
    wait.show();
    const FileCommands commands;
    PecFetch fetch(db, dialogs, settings, debugLog(settings), commands);
    const PecFetch::Result result = fetch.run(attach, [&wait](int index, int total) {
        // The maximum is set inside the callback because the message count is known only once the
        // mailbox is read.
        wait.setMaximum(total);
        wait.setText(index < total
                         ? QStringLiteral("Scarica da PEC: messaggio %1 di %2").arg(index + 1).arg(total)
                         : QStringLiteral("Scarica da PEC completato"));
        wait.setValue(index);
    });
    wait.close();
    // On an error the list is not rebuilt and the partial result is returned.
    if (!result.error.isEmpty()) {
        dialogs.message(QStringLiteral("Scarica da PEC non riuscito: ") + result.error, title,
                        Icon::Critical);
        return result;
    }
    // Messages marked as read count as loaded, and the rest were left unread: 5 messages with 3
    // marked give a warning naming 3 and 2.
    const auto read = std::count_if(result.messages.cbegin(), result.messages.cend(),
                                    [](const PecFetch::MessageOutcome& m) { return m.markedRead; });
    const auto left = result.messages.size() - read;
    if (result.messages.isEmpty())
        dialogs.message(QStringLiteral("Nessun messaggio da leggere nella casella PEC."), title,
                        Icon::Information);
    else
        dialogs.message(
            QStringLiteral("Messaggi caricati e segnati come letti: %1\rMessaggi lasciati da leggere: %2")
                .arg(read)
                .arg(left),
            title, left ? Icon::Warning : Icon::Information);
    // Rebuilds only when at least one message was marked read.
    if (read > 0 && rebuildList)
        rebuildList();
    return result;
}

} // namespace vespo
