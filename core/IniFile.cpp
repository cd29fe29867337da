/*
 * Reads INI text into one hash keyed by the lower-cased section and key. The path constructor and
 * fromText both end in parse, and value looks up the same joined key. A file that exists but
 * cannot be read, or is over maxBytes, keeps m_exists true, holds no values and carries the reason
 * in m_error.
 */
#include "IniFile.h"

#include <QFile>
#include <QFileInfo>

#include "TextFile.h"

namespace vespo {

namespace {

// No name read from a single line holds a newline, so two different section/key pairs never join
// into the same key.
QString makeKey(const QString& section, const QString& key)
{
    return section.trimmed().toLower() + QLatin1Char('\n') + key.trimmed().toLower();
}

} // namespace

IniFile::IniFile(const QString& path)
{
    if (!QFileInfo::exists(path))
        return;
    m_exists = true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = file.errorString();
        return;
    }
    // Reading one byte past the limit tells a file of exactly maxBytes, which is accepted, from a
    // larger one, which is refused.
    const QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        m_error = file.errorString();
        return;
    }
    if (bytes.size() > maxBytes) {
        m_error = QStringLiteral("il file supera la dimensione massima di 1 MB");
        return;
    }
    parse(TextFile::decode(bytes));
}

IniFile IniFile::fromText(const QString& text)
{
    IniFile ini;
    ini.m_exists = true;
    ini.parse(text);
    return ini;
}

void IniFile::parse(const QString& text)
{
    QString section;
    const auto lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')))
            continue;
        if (t.startsWith(QLatin1Char('['))) {
            const auto close = t.indexOf(QLatin1Char(']'));
            // "[opzioni]" has close 8, so mid(1, 7) gives "opzioni". With no ']', mid(1, -1) keeps
            // the rest of the line.
            section = t.mid(1, close < 0 ? -1 : close - 1);
            continue;
        }
        const auto eq = t.indexOf(QLatin1Char('='));
        // An eq of 0 is an empty key, as in "=x", and -1 means no '=' at all: both lines are
        // skipped.
        if (eq <= 0)
            continue;
        const QString key = makeKey(section, t.left(eq));
        if (m_values.contains(key))
            continue;
        QString value = t.mid(eq + 1).trimmed();
        // Only a matching pair is stripped. "abc" in double quotes gives abc, but a value that
        // opens with a double quote and closes with a single one stays whole.
        if (value.size() >= 2 && ((value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'))) ||
                                  (value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))))
            value = value.mid(1, value.size() - 2);
        m_values.insert(key, value);
    }
}

QString IniFile::value(const QString& section, const QString& key) const
{
    return m_values.value(makeKey(section, key));
}

QString IniFile::value(const QString& section, const QString& key, int n, bool trimmed) const
{
    const QString cut = value(section, key).left(n);
    return trimmed ? cut.trimmed() : cut;
}

} // namespace vespo
