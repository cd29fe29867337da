#pragma once

#include "Platform.h"

namespace vespo {

// Linux desktops: POSIX permissions and fsync, xdg-open, the display settings of
// the common desktops, shares mounted below one folder (/mnt by default).
class LinuxPlatform : public Platform
{
  public:
    bool restrictToOwner(QFileDevice& file) override;
    bool syncToDisk(QFileDevice& file) override;
    bool openWithDesktop(const QString& path) override;
    bool openDisplaySettings() override;
    QString shareFolder(const QString& server, const QString& share, const QString& mountRoot) override;
};

} // namespace vespo
