/*
 * Registers a server name. It checks that the attachments share computed for that name is a
 * readable folder, then rewrites the configuration file from the template, merging in the values
 * of the current file. rebuild is a pure function over the two texts, so it can be tested alone.
 * registerName reads both files, calls rebuild, writes the result with QSaveFile, and only then
 * stores the name in the shared RunSettings. Every failure after the empty-name check comes back
 * as ShareMissing, with its detail in error().
 */
#include "ServerRegistration.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "Startup.h"
#include "TextFile.h"

namespace vespo {

namespace {

// Trims, then strips one pair of surrounding double quotes, so ` "A=1" ` becomes `A=1`; a lone `"`
// is left as it is.
QString unquoted(QString item)
{
    item = item.trimmed();
    if (item.size() >= 2 && item.startsWith(QLatin1Char('"')) && item.endsWith(QLatin1Char('"')))
        item = item.mid(1, item.size() - 2);
    return item;
}

QStringList items(const QString& text)
{
    QStringList result;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // Lines are split on \n with every \r removed, so CRLF and LF files read alike; blank
        // lines drop out.
        const QString item = unquoted(QString(line).remove(QLatin1Char('\r')));
        if (!item.isEmpty())
            result << item;
    }
    return result;
}

// The key is the lower-cased name before the first '=', so "Server_Nome = x" and "server_nome=y"
// share one key. Section headers, lines without '=' and lines starting with '=' have no key.
QString keyOf(const QString& item)
{
    const qsizetype eq = item.indexOf(QLatin1Char('='));
    if (eq <= 0 || item.startsWith(QLatin1Char('[')))
        return {};
    return item.left(eq).trimmed().toLower();
}

} // namespace

QStringList ServerRegistration::rebuild(const QString& templateText, const QString& currentText,
                                        const QString& name, const QString& user, const QString& password)
{
    // Only keyed lines of the current file take part; its headers and other keyless lines are
    // dropped.
    QStringList current;
    for (const QString& item : items(currentText))
        if (!keyOf(item).isEmpty())
            current << item;
    const auto currentValue = [&](const QString& key) -> const QString* {
        for (const QString& item : current)
            if (keyOf(item) == key)
                return &item;
        return nullptr;
    };

    QStringList lines;
    QStringList written;
    for (const QString& item : items(templateText)) {
        const QString key = keyOf(item);
        // Server lines are matched by prefix, ignoring case, and always take the values passed in,
        // whatever either file holds.
        if (item.startsWith(QLatin1String("Server_Utente"), Qt::CaseInsensitive))
            lines << QStringLiteral("Server_Utente=") + user;
        else if (item.startsWith(QLatin1String("Server_Passwo"), Qt::CaseInsensitive))
            lines << QStringLiteral("Server_Password=") + password;
        else if (item.startsWith(QLatin1String("Server_Nome"), Qt::CaseInsensitive))
            lines << QStringLiteral("Server_Nome=") + name;
        else if (const QString* kept = key.isEmpty() ? nullptr : currentValue(key))
            lines << *kept;
        else
            lines << item;
        if (!key.isEmpty())
            written << key;
    }
    // Keys that only the current file has are appended in its order. The first occurrence of a key
    // wins, and later duplicates are skipped because the key is recorded in written.
    for (const QString& item : std::as_const(current))
        if (!written.contains(keyOf(item))) {
            lines << item;
            written << keyOf(item);
        }
    return lines;
}

ServerRegistration::Result ServerRegistration::registerName(const QString& entered)
{
    m_error.clear();
    const QString name = entered.trimmed();
    if (name.isEmpty())
        return Result::NameMissing;
    const auto shareMissing = [this](const QString& detail) {
        m_error = detail;
        return Result::ShareMissing;
    };
    // The name becomes one folder under the mount root of the shares.
    if (name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/')) ||
        name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return shareMissing(QStringLiteral("nome non valido"));

    // The probe copy lets Startup compute the share for the entered name with rfq7 set to "0";
    // m_settings stays unchanged until the file has been written.
    RunSettings probe = m_settings;
    probe.config.rfq7 = QStringLiteral("0");
    probe.config.serverName = name;
    const QString share = Startup::attachmentsFolder(probe);
    if (share.isEmpty() || !QFileInfo(share).isDir() || !QDir(share).isReadable())
        return shareMissing(QDir::toNativeSeparators(share));

    const QString home = m_settings.home;
    const QString configPath = m_settings.configPath.isEmpty()
                                   ? QDir(home).filePath(QStringLiteral("configurazione.ini"))
                                   : m_settings.configPath;
    const auto templateText = TextFile::read(QDir(home).filePath(QStringLiteral("configurazione_base.ini")));
    if (!templateText)
        return shareMissing(QStringLiteral("configurazione_base.ini non leggibile"));
    // A missing or unreadable current configuration gives empty text, so the result is just the
    // template with the three server keys.
    const QString currentText = TextFile::read(configPath).value_or(QString());
    const QStringList lines = rebuild(*templateText, currentText, name, m_settings.config.serverUser,
                                      m_settings.config.serverPassword);
    // QSaveFile replaces the configuration only on a successful commit, so a failed write leaves
    // the old file whole.
    QSaveFile file(configPath);
    if (!file.open(QIODevice::WriteOnly))
        return shareMissing(file.errorString());
    file.write(TextFile::encode1252(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    if (!file.commit())
        return shareMissing(file.errorString());
    m_settings.config.serverName = name;
    return Result::Registered;
}

} // namespace vespo
