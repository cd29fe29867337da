/*
 * Puts the output conventions into practice: cells are cleaned of tabs and line breaks before they
 * are joined with tabs.
 */
#include "CommandOutput.h"

namespace vespo {

QString CommandOutput::cell(QString value)
{
    // For example, "a\tb\r\nc" becomes "a b  c": the CR and the LF each become their own space.
    return value.replace(QLatin1Char('\t'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '))
        .replace(QLatin1Char('\r'), QLatin1Char(' '));
}

void CommandOutput::row(const QStringList& cells)
{
    // Each cell is cleaned on its own, so no cell can add a tab that would shift the columns after
    // it.
    QStringList clean;
    for (const QString& c : cells)
        clean << cell(c);
    m_out << clean.join(QLatin1Char('\t')) << '\n';
}

QString attachmentSuffix(bool attached, const QString& attachError)
{
    // Success wins over an error text; with neither, the suffix is empty.
    if (attached)
        return QStringLiteral(", allegata");
    if (!attachError.isEmpty())
        return QStringLiteral(", allegato non riuscito: ") + attachError;
    return QString();
}

} // namespace vespo
