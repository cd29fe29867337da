#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vespo {

// The data files shipped with the program (code tables, currency file,
// configuration templates, help pages).
class DataFiles
{
  public:
    static QByteArray read(const QString& relativePath);
    // Every shipped file below a folder, as paths relative to the data root.
    static QStringList list(const QString& folder);
};

} // namespace vespo
