#include "DataFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace vespo {

namespace {
// A file every installation of the shipped files holds.
const QString marker = QStringLiteral("configurazione_base.ini");
} // namespace

QString DataFiles::root()
{
    // Relative to the executable, so that any installation prefix works (/usr, /opt/vespo, ...).
    const QString installed =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/vespo"));
    if (QCoreApplication::instance() && QFileInfo::exists(installed + QLatin1Char('/') + marker))
        return installed;
    return QStringLiteral(VESPO_STAGED_DATA);
}

bool DataFiles::available()
{
    return QFileInfo::exists(QDir(root()).filePath(marker));
}

QByteArray DataFiles::read(const QString& relativePath)
{
    QFile file(QDir(root()).filePath(relativePath));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QStringList DataFiles::list(const QString& folder)
{
    const QDir base(root());
    QStringList files;
    QDirIterator it(base.filePath(folder), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << base.relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace vespo
