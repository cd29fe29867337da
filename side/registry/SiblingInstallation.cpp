/*
 * Describes a sibling installation, found from the folder layout and the sibling's ini files. It
 * turns that into the texts and connection string stored under "CFG". detect finds the folder
 * beside the program's, inspect reads the program and database type from its ini files, and
 * confirm test-opens the connection before writing the six keys. stored reads the same keys back.
 */
#include "SiblingInstallation.h"

#include <QDir>
#include <QFileInfo>

#include "CustomerRegistry.h"
#include "IniFile.h"

namespace vespo {

namespace {

const QString section = QStringLiteral("opzioni");
const QString tarselIni = QStringLiteral("configurazione_tarsel.ini");
const QString siblingIni = QStringLiteral("configurazione.ini");

// Reads the key from section "opzioni" of that ini file. The result is compared with single
// letters such as omnelLetter().
QString firstLetter(const QString& folder, const QString& file, const QString& key)
{
    return IniFile(QDir(folder).filePath(file)).value(section, key, 1, false);
}

bool holdsFiles(const QString& folder)
{
    // Hidden and system files count too. An empty name, or a missing or empty folder, gives false.
    return !folder.isEmpty() && !QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty();
}

// The file in the folder whose name matches without regard to case (a copy of the
// sibling's Windows folder keeps its names as they were), or the name as given.
QString fileIn(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    // Only files are compared; subfolders of the same name are ignored.
    for (const QString& entry : dir.entryList(QDir::Files))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return dir.filePath(name);
}

} // namespace

QString SiblingInstallation::typeText() const
{
    return clientServer() ? QStringLiteral("Client / Server") : QStringLiteral("Monoutente");
}

QString SiblingInstallation::databaseText() const
{
    const bool omnel = program == Program::Omnel;
    if (clientServer())
        return omnel ? QStringLiteral("Connessione odbc = OMNELV3")
                     : QStringLiteral("Connessione odbc = TARSEL");
    return omnel ? QStringLiteral("Microsoft Jet 4.0 = OMNELV3_97.MDB")
                 : QStringLiteral("Microsoft Jet 4.0 = TARSEL_97.MDB");
}

QString SiblingInstallation::connection(const Configuration& config) const
{
    const bool omnel = program == Program::Omnel;
    // The client/server string carries this program's server user and password as they are.
    if (clientServer())
        return QStringLiteral("dsn=") + (omnel ? QStringLiteral("OMNELV3") : QStringLiteral("TARSEL")) +
               QStringLiteral("; UID=") + config.serverUser + QStringLiteral("; PWD=") +
               config.serverPassword;
    const QString file = omnel ? QStringLiteral("OMNELV3_97.mdb") : QStringLiteral("TARSEL_97.mdb");
    // Example: folder "/x/TARSEL" holding "DataBase/tarsel_97.MDB" gives
    // "DRIVER={MDBTools};DBQ=/x/TARSEL/DataBase/tarsel_97.MDB".
    return QStringLiteral("DRIVER={MDBTools};DBQ=") +
           fileIn(QDir(folder).filePath(QStringLiteral("DataBase")), file);
}

QString SiblingInstallation::detect(const QString& programFolder)
{
    const QString home = QDir::fromNativeSeparators(programFolder);
    // A program folder without "VESPOV2" names no sibling (it would name itself).
    if (!home.contains(QLatin1String("VESPOV2")))
        return {};
    // Every occurrence is replaced: "C:/VESPOV2" gives "C:/OMNELV3", and then "C:/TARSEL".
    const QString omnel = QString(home).replace(QLatin1String("VESPOV2"), QLatin1String("OMNELV3"));
    // An OMNELV3 folder whose ini does not name Omnel is passed over, and TARSEL is tried next.
    if (holdsFiles(omnel) && firstLetter(omnel, tarselIni, QStringLiteral("Tarsel")) == omnelLetter())
        return omnel;
    const QString tarsel = QString(home).replace(QLatin1String("VESPOV2"), QLatin1String("TARSEL"));
    if (holdsFiles(tarsel))
        return tarsel;
    return {};
}

std::optional<SiblingInstallation> SiblingInstallation::inspect(const QString& folder)
{
    if (!QFileInfo::exists(QDir(folder).filePath(tarselIni)))
        return std::nullopt;
    SiblingInstallation s;
    s.folder = folder;
    s.program = firstLetter(folder, tarselIni, QStringLiteral("Tarsel")) == omnelLetter() ? Program::Omnel
                                                                                          : Program::Tarsel;
    s.typeLetter = firstLetter(folder, tarselIni, QStringLiteral("TipoDb"));
    // Omnel always reads TipoDb from "configurazione.ini". Tarsel reads it there only when
    // "configurazione_tarsel.ini" gives none.
    if (s.program == Program::Omnel || s.typeLetter.isEmpty())
        s.typeLetter = firstLetter(folder, siblingIni, QStringLiteral("TipoDb"));
    return s;
}

std::optional<DbError> SiblingInstallation::confirm(const Configuration& config, SettingsStore& store) const
{
    const QString text = connection(config);
    {
        DbError error;
        // The test connection is dropped as soon as it is checked, and nothing is written when it
        // fails.
        if (!CustomerRegistry::open(RegistrySource::sibling(text), &error))
            return error;
    }
    const QString type = SettingsStore::cfg();
    const QList<QPair<QString, QString>> values{
        {QStringLiteral("DIR"), text},           {QStringLiteral("TPI"), typeText()},
        {QStringLiteral("DTB"), databaseText()}, {QStringLiteral("PGM"), QDir::toNativeSeparators(folder)},
        {QStringLiteral("TD1"), typeLetter},     {QStringLiteral("TD2"), programLetter()}};
    // The keys are written in order. The first failed write stops the loop, and keys written
    // before it stay.
    for (const auto& [code, value] : values)
        if (auto error = store.write(type, code, value))
            return error;
    return std::nullopt;
}

SiblingInstallation::Stored SiblingInstallation::stored(const SettingsStore& store)
{
    const auto read = [&](const char* code) {
        return store.read(SettingsStore::cfg(), QString::fromLatin1(code));
    };
    // This order matches the fields of Stored.
    return {read("DIR"), read("TPI"), read("DTB"), read("PGM"), read("TD1"), read("TD2")};
}

} // namespace vespo
