/*
 * Decides whether a program folder needs installing. If configurazione.ini is present, the folder
 * is ready; otherwise the user is asked and Installer lays the folder out, and a failure is shown.
 */
#include "FirstStart.h"

#include <QDir>
#include <QFileInfo>

#include "Dialogs.h"
#include "Installer.h"

namespace vespo {

QString FirstStart::question(const QString& home)
{
    // The \r separators are line breaks; the console dialogs turn them into newlines.
    return QStringLiteral("La cartella del programma\r") + QDir::toNativeSeparators(home) +
           QStringLiteral("\rnon contiene un'installazione.\r"
                          "Crearla ora, con un database vuoto e i file del programma?");
}

FirstStart::Result FirstStart::prepare(const QString& home, Dialogs& dialogs)
{
    if (QFileInfo::exists(QDir(home).filePath(QStringLiteral("configurazione.ini"))))
        return Result::Ready;
    // Only Yes goes on; any other answer counts as declined.
    if (dialogs.question(question(home), programTitle(), Buttons::YesNo, Icon::Question) != Answer::Yes)
        return Result::Declined;
    Installer installer(home, dialogs);
    // The installer's error text is shown as a critical message before Failed is returned.
    if (installer.install() == Installer::Result::Failed) {
        dialogs.message(installer.error(), programTitle(), Icon::Critical);
        return Result::Failed;
    }
    return Result::Ready;
}

} // namespace vespo
