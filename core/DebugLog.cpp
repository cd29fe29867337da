#include "DebugLog.h"

#include <QFile>
#include <QRegularExpression>

namespace vespo {

void DebugLog::reset() const
{
    if (!m_enabled)
        return;
    QFile file(m_path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.close();
}

void DebugLog::write(const QString& line) const
{
    if (!m_enabled)
        return;
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write(maskPasswords(line).toUtf8());
    file.write("\r\n");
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
