/*
 * Writes restore errors to RIPRISTINO_DB.LOG in the home folder, each line CRLF-ended and encoded
 * through TextFile::encode1252. The first append of an instance truncates the file and writes a
 * dated header; m_started then makes every later append go to the end.
 */
#include "RestoreLog.h"

#include <QDir>
#include <QFile>

#include "TextFile.h"

namespace vespo {

RestoreLog::RestoreLog(const QString& home, const QDate& today)
    : m_path(QDir(home).filePath(QStringLiteral("RIPRISTINO_DB.LOG"))), m_today(today)
{
}

bool RestoreLog::append(const QString& line)
{
    QFile file(m_path);
    // Truncate with WriteOnly empties an existing log, so a new run never keeps an earlier run's
    // lines.
    const QIODevice::OpenMode mode = m_started ? QIODevice::Append : QIODevice::Truncate;
    if (!file.open(QIODevice::WriteOnly | mode))
        return false;
    QString text;
    if (!m_started)
        text = QStringLiteral(" \r\nVESPO - RIPRISTINO DATABASE DEL: ") +
               m_today.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("\r\n \r\n");
    text += line + QStringLiteral("\r\n");
    m_started = true;
    return file.write(TextFile::encode1252(text)) >= 0 && file.flush();
}

QString RestoreLog::errorLine(const QString& table, const QString& firstValue, const QString& reason)
{
    return QStringLiteral("Errore: ") + table + QStringLiteral(" anagrafica: ") + firstValue +
           QStringLiteral(" Errore: ") + reason;
}

} // namespace vespo
