/*
 * Lists the codes of requests whose "INDAGINE_" folder under the attachments folder holds at least
 * one file, hidden files included. Only the first entry of each folder is looked for, so no folder
 * is listed in full.
 */
#include "AttachmentIndex.h"

#include <QDir>
#include <QDirIterator>

namespace vespo {

QSet<QString> AttachmentIndex::requestsWithDocuments() const
{
    QSet<QString> codes;
    if (m_folder.isEmpty())
        return codes;
    const QString prefix = QStringLiteral("INDAGINE_");
    const QDir root(m_folder);
    for (const QString& folder :
         root.entryList({prefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        QDirIterator files(root.filePath(folder), QDir::Files | QDir::Hidden);
        if (files.hasNext())
            codes.insert(folder.mid(prefix.size()));
    }
    return codes;
}

} // namespace vespo
