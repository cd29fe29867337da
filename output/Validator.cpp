/*
 * Reads the validator's folder and launcher from the [opzioni] section of the ini file, falling
 * back to defaults under home. It reports the validator as installed when the folder holds any
 * file, and builds the message to show when it does not.
 */
#include "Validator.h"

#include <QDir>
#include <QDirIterator>

#include "IniFile.h"

namespace vespo {

Validator::Validator(const QString& home, const QString& configPath)
{
    const IniFile ini(configPath);
    const QString section = QStringLiteral("opzioni");
    m_folder = ini.value(section, QStringLiteral("Validatore_Cartella"));
    if (m_folder.isEmpty())
        m_folder = QDir(home).filePath(QStringLiteral("validatore_XML"));
    m_launcher = ini.value(section, QStringLiteral("Validatore_Avvio"));
    if (m_launcher.isEmpty())
        m_launcher = QStringLiteral("lanciovalidatore.bat");
    // A relative launcher, the default included, is resolved against home rather than the working
    // directory.
    if (QDir::isRelativePath(m_launcher))
        m_launcher = QDir(home).filePath(m_launcher);
}

bool Validator::installed() const
{
    // Hidden files count too. A missing folder yields no entries, so it reads as not installed.
    QDirIterator files(m_folder, QDir::Files | QDir::Hidden);
    return files.hasNext();
}

QString Validator::notInstalledMessage() const
{
    return QString(21, QLatin1Char(' ')) +
           QStringLiteral("Il Validatore dell'Agenzia delle entrate non risulta installato in ") +
           QDir::toNativeSeparators(m_folder) + QLatin1Char(' ') + QStringLiteral("\r \r") +
           QStringLiteral(
               "Scaricare il programma di installazione \"VALIDATORE XML\" dall'area download del sito "
               "del distributore e installarlo nella cartella del validatore.");
}

} // namespace vespo
