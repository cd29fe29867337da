#include "TextMatch.h"

namespace vespo {

namespace {

const QString escape = QStringLiteral(" ESCAPE '\\'");

bool onPostgres(const Dialect& dialect)
{
    return dialect.engine() == Engine::Postgres;
}

} // namespace

QString TextMatch::plain(const Dialect& dialect, const QString& expression)
{
    return onPostgres(dialect) ? expression + QStringLiteral(" COLLATE \"C\"") : expression;
}

// On PostgreSQL the lower-case text under the byte-wise collation, which LIKE may
// read through an index; the pattern is lowered the same way. Elsewhere the text
// columns compare without case already, and LIKE with a fixed beginning reads
// through an index of the column.
QString TextMatch::prefixIndexKey(const Dialect& dialect, const QString& column)
{
    return onPostgres(dialect)
               ? QStringLiteral("lower(") + column + QStringLiteral(" COLLATE \"und-x-icu\") COLLATE \"C\"")
               : column;
}

QString TextMatch::prefixMatch(const Dialect& dialect, const QString& column)
{
    return prefixIndexKey(dialect, column) + QStringLiteral(" LIKE ?") + escape;
}

QString TextMatch::prefixPattern(const Dialect& dialect, const QString& text)
{
    return likeEscaped(onPostgres(dialect) ? text.toLower() : text) + QLatin1Char('%');
}

QString TextMatch::containsMatch(const Dialect& dialect, const QString& expression)
{
    return dialect.like(expression) + escape;
}

QString TextMatch::containsPattern(const QString& text)
{
    return QLatin1Char('%') + likeEscaped(text) + QLatin1Char('%');
}

QString TextMatch::createKeyIndex(const Dialect& dialect, const QString& name, const QString& table,
                                  const QString& key)
{
    // PostgreSQL takes an expression key within parentheses of its own.
    const QString wrapped = onPostgres(dialect) ? QLatin1Char('(') + key + QLatin1Char(')') : key;
    return QStringLiteral("CREATE INDEX ") + name + QStringLiteral(" ON ") + table + QStringLiteral(" (") +
           wrapped + QLatin1Char(')');
}

QString TextMatch::likeEscaped(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped;
}

} // namespace vespo
