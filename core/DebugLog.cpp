/*
 * Appends masked lines to a file opened on first use and kept open across calls; copies of a
 * DebugLog share one QFile through the shared pointer. When the log is off no QFile exists, and
 * every method returns before touching it.
 */
#include "DebugLog.h"

#include <QFile>
#include <QRegularExpression>

namespace vespo {

DebugLog::DebugLog(const QString& path, bool enabled)
    : m_path(path), m_enabled(enabled), m_file(enabled ? std::make_shared<QFile>(path) : nullptr)
{
}

void DebugLog::reset() const
{
    if (!m_enabled)
        return;
    // Closing first lets a file left open by write be truncated too; the next write reopens it.
    m_file->close();
    if (m_file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        m_file->close();
}

void DebugLog::write(const QString& line) const
{
    if (!m_enabled)
        return;
    // If the file cannot be opened, the line is dropped without notice.
    if (!m_file->isOpen() && !m_file->open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    QByteArray bytes = maskPasswords(line).toUtf8();
    bytes += "\r\n";
    m_file->write(bytes);
    m_file->flush();
}

QString DebugLog::maskPasswords(const QString& text)
{
    // PWD=value, PWD={va;lue}, Password=value; the value ends at ';' or the end.
    static const QRegularExpression re(
        QStringLiteral(R"(\b(PWD|PASSWORD)(\s*=\s*)(\{(?:[^}]|\}\})*\}|[^;]*))"),
        QRegularExpression::CaseInsensitiveOption);
    QString masked = text;
    masked.replace(re, QStringLiteral("\\1\\2***"));
    return masked;
}

} // namespace vespo
