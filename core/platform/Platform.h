#pragma once

#include <QString>

class QFileDevice;

namespace vespo {

// What the program asks of the operating system and the desktop beyond Qt's
// portable calls: file permissions, writing through to the disk, opening a file
// with the desktop's program, the display settings, the servers' shares. One
// implementation per system; LinuxPlatform is the one built here.
class Platform
{
  public:
    virtual ~Platform() = default;

    // The implementation for the system the program was built for.
    static Platform& native();

    // Only the file's owner may read and write it (it holds a connection string).
    virtual bool restrictToOwner(QFileDevice& file) = 0;
    // What was written to the open file is on the disk, not only in the system's cache.
    virtual bool syncToDisk(QFileDevice& file) = 0;
    // Opens a file (or folder) with the program the desktop associates with it.
    virtual bool openWithDesktop(const QString& path) = 0;
    // Starts the desktop's display settings; false when none could be started.
    virtual bool openDisplaySettings() = 0;
    // The folder through which the share of a server is reached, with a trailing
    // separator. mountRoot is where the servers' shares are mounted, on the systems
    // that mount them (empty: the system's usual place).
    virtual QString shareFolder(const QString& server, const QString& share, const QString& mountRoot) = 0;
};

} // namespace vespo
