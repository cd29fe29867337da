#include "RequestLoading.h"

#include <QDir>
#include <QFileInfo>

#include "FWait.h"

namespace vespo {

QList<RequestLoader::FileResult> RequestLoading::run(QWidget* parent, RunSettings& settings, Database& db,
                                                     Dialogs& dialogs, std::function<void()> rebuildList)
{
    const QStringList files =
        dialogs.openFiles(RequestLoader::dialogTitle(), QString(), RequestLoader::dialogFilter());
    if (files.isEmpty())
        return {};
    RequestLoader::Options options;
    options.attach =
        RequestLoader::attachDecision(settings.policy.mode(AttachmentPolicy::Operation::Load), dialogs);
    options.rebuildList = std::move(rebuildList);

    FWait wait(parent);
    wait.setText(QStringLiteral("Caricamento indagini in corso...."));
    wait.setMaximum(int(files.size()));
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
    const DebugLog log(QDir(settings.home).filePath(QStringLiteral("DebugList.txt")), settings.config.debug);
    RequestLoader loader(db, dialogs, settings, log, commands);
    auto results = loader.load(files, options);
    wait.close();
    return results;
}

} // namespace vespo
