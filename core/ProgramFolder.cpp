/*
 * Picks the program folder. fromEnvironment gathers the sources, using isBuildTree for the
 * build-tree flag, and choose applies the order of precedence. Keeping choose separate lets it run
 * on Sources filled by hand.
 */
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace vespo {

QString ProgramFolder::choose(const Sources& sources)
{
    QString folder;
    if (!sources.homeOption.isEmpty())
        folder = sources.homeOption;
    else if (!sources.environment.isEmpty())
        folder = sources.environment;
    else if (sources.buildTree)
        folder = sources.executableFolder;
    else
        folder = sources.userData;
    // A relative folder resolves against the current working directory. When every source is
    // empty, the result is that directory too.
    return QDir::cleanPath(QDir(folder).absolutePath());
}

bool ProgramFolder::isBuildTree(const QString& executableFolder)
{
    const QDir folder(executableFolder);
    const QString cache = QStringLiteral("CMakeCache.txt");
    // The parent-folder check covers an executable placed one level below the build folder.
    return QFileInfo::exists(folder.filePath(cache)) ||
           QFileInfo::exists(folder.filePath(QStringLiteral("../") + cache));
}

ProgramFolder::Sources ProgramFolder::fromEnvironment(const QString& homeOption)
{
    Sources s;
    s.homeOption = homeOption;
    s.environment = qEnvironmentVariable("VESPO_HOME");
    s.executableFolder = QCoreApplication::applicationDirPath();
    s.buildTree = isBuildTree(s.executableFolder);
    s.userData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return s;
}

} // namespace vespo
