#include "DataFiles.h"

#include <QDirIterator>
#include <QFile>

namespace vespo {

namespace {
const QString root = QStringLiteral(":/data/");
}

QByteArray DataFiles::read(const QString& relativePath)
{
    QFile file(root + relativePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QStringList DataFiles::list(const QString& folder)
{
    QStringList files;
    QDirIterator it(root + folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next().mid(root.size());
    files.sort();
    return files;
}

} // namespace vespo
