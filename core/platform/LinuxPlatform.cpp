#include "LinuxPlatform.h"

#include <unistd.h>

#include <QDir>
#include <QFileDevice>
#include <QProcess>
#include <QStringList>

namespace vespo {

Platform& Platform::native()
{
    // No state: one instance serves the whole program.
    static LinuxPlatform platform;
    return platform;
}

bool LinuxPlatform::restrictToOwner(QFileDevice& file)
{
    return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool LinuxPlatform::syncToDisk(QFileDevice& file)
{
    return ::fsync(file.handle()) == 0;
}

bool LinuxPlatform::openWithDesktop(const QString& path)
{
    // What Qt's desktop services run on a Linux desktop too, without needing QtGui.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {path});
}

bool LinuxPlatform::openDisplaySettings()
{
    // The display settings of the common Linux desktops, tried in turn.
    const QList<QStringList> tools{{QStringLiteral("gnome-control-center"), QStringLiteral("display")},
                                   {QStringLiteral("systemsettings"), QStringLiteral("kcm_kscreen")},
                                   {QStringLiteral("xfce4-display-settings")},
                                   {QStringLiteral("lxrandr")},
                                   {QStringLiteral("arandr")}};
    for (const QStringList& tool : tools)
        if (QProcess::startDetached(tool.first(), tool.mid(1)))
            return true;
    return false;
}

QString LinuxPlatform::shareFolder(const QString& server, const QString& share, const QString& mountRoot)
{
    // \\server\share is reached through the folder where the servers' shares are
    // mounted: <root>/<server>/<share>.
    const QString root = mountRoot.isEmpty() ? QStringLiteral("/mnt") : mountRoot;
    return QDir(root).filePath(server + QLatin1Char('/') + share) + QLatin1Char('/');
}

} // namespace vespo
