#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vespo {

// The data files shipped with the program (code tables, currency file,
// configuration templates, help pages, report templates), read from the folder
// they are installed in.
class DataFiles
{
  public:
    static QByteArray read(const QString& relativePath);
    // Every shipped file below a folder, as paths relative to the data root.
    static QStringList list(const QString& folder);

    // share/vespo beside the executable's bin/ when the program is installed there;
    // otherwise the build tree's copy.
    static QString root();
    // True when the root holds the shipped files.
    static bool available();
};

} // namespace vespo
