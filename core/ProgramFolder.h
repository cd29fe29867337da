#pragma once

#include <QString>

namespace vespo {

// Which folder is the program folder (configuration, database, attachments, logs).
// In order: the one given with --home; $VESPO_HOME; the executable's own folder
// when it runs from a build tree (as the program always did); otherwise the user's
// data folder, since an installed executable's folder is one no user may write.
class ProgramFolder
{
  public:
    struct Sources
    {
        QString homeOption;       // --home, empty when not given
        QString environment;      // $VESPO_HOME, empty when not set
        QString executableFolder; // where the running executable is
        bool buildTree = false;   // the executable runs from a build tree
        QString userData;         // the user's data folder for the program
    };

    static QString choose(const Sources& sources);

    // A build tree holds CMake's cache in the executable's folder or the one above it.
    static bool isBuildTree(const QString& executableFolder);

    // The sources of the running program: VESPO_HOME, the executable's folder and
    // QStandardPaths::AppDataLocation (~/.local/share/vespo for the application name "vespo").
    static Sources fromEnvironment(const QString& homeOption);
};

} // namespace vespo
