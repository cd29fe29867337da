/*
 * Creates folders, copies files and deletes them for the attachments, and returns an Italian error
 * text, or an empty string on success. The copy writes through QSaveFile, so the target is
 * replaced only when the whole source has been written, and a failed copy leaves the old target as
 * it was. Error texts show paths with native separators and add the system's error string where
 * there is one.
 */
#include "FileCommands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace vespo {

QString FileCommands::makeFolder(const QString& path, bool withParents) const
{
    // An existing folder counts as success. mkpath also creates any missing parents, while mkdir
    // fails when a parent is missing.
    const bool ok = QFileInfo(path).isDir() || (withParents ? QDir().mkpath(path) : QDir().mkdir(path));
    return ok ? QString()
              : QStringLiteral("impossibile creare la cartella ") + QDir::toNativeSeparators(path);
}

QString FileCommands::copy(const QString& source, const QString& target) const
{
    QString error;
    QFile in(source);
    // A path that is not a regular file, such as a folder, is refused before it is opened.
    if (!QFileInfo(source).isFile() || !in.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("impossibile leggere il file ") + QDir::toNativeSeparators(source) +
                (in.errorString().isEmpty() ? QString()
                                            : QStringLiteral(" (") + in.errorString() + QLatin1Char(')'));
    } else {
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly)) {
            error = QStringLiteral("impossibile scrivere il file ") + QDir::toNativeSeparators(target) +
                    QStringLiteral(" (") + out.errorString() + QLatin1Char(')');
        } else {
            bool ok = true;
            while (ok && !in.atEnd()) {
                // The file is copied in 1 MiB chunks. The loop stops at the end of the file, on an
                // empty read with an error, or when the write takes fewer bytes than the chunk.
                const QByteArray chunk = in.read(1 << 20);
                ok = !(chunk.isEmpty() && in.error() != QFileDevice::NoError) &&
                     out.write(chunk) == chunk.size();
            }
            if (!ok || in.error() != QFileDevice::NoError) {
                out.cancelWriting();
                // The message shows the read error when there is one, otherwise the write error.
                error = QStringLiteral("copia non riuscita di ") + QDir::toNativeSeparators(source) +
                        QStringLiteral(" (") +
                        (in.error() != QFileDevice::NoError ? in.errorString() : out.errorString()) +
                        QLatin1Char(')');
                out.commit();
            } else if (!out.commit()) {
                error = QStringLiteral("copia non riuscita in ") + QDir::toNativeSeparators(target) +
                        QStringLiteral(" (") + out.errorString() + QLatin1Char(')');
            }
        }
    }
    return error;
}

QString FileCommands::remove(const QString& path) const
{
    QFile file(path);
    const bool ok = file.remove();
    return ok ? QString()
              : QStringLiteral("impossibile eliminare il file ") + QDir::toNativeSeparators(path) +
                    QStringLiteral(" (") + file.errorString() + QLatin1Char(')');
}

} // namespace vespo
