/*
 * Builds or completes an installation in m_home. install() first checks the shipped data files and
 * validates any existing configuration with Startup's own rules, then branches. A server-mode
 * configuration goes to installServer; anything else gets the local folders, a SQLite database and
 * the program files. Each failing step stores its message through fail and returns Failed.
 * m_created, filled by writeFile and the database step, lets the end of install() tell Created,
 * Completed and AlreadyInstalled apart. populate is static and fills a freshly opened database on
 * both the local and the server path.
 */
#include "Installer.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "CodeTableLoader.h"
#include "DataFiles.h"
#include "Database.h"
#include "DatabaseLock.h"
#include "IniFile.h"
#include "SchemaBuilder.h"
#include "SettingsStore.h"
#include "Startup.h"

namespace vespo {

Installer::Result Installer::install()
{
    const QDir home(m_home);
    const QString config = home.filePath(QStringLiteral("configurazione.ini"));
    const QString database = Startup::databaseFile(m_home);
    const bool hadConfig = QFileInfo::exists(config);
    // Cleared first so that created(), and the final choice between Completed and
    // AlreadyInstalled, see only what this call writes.
    m_created.clear();
    if (!DataFiles::available()) {
        fail(QStringLiteral("File del programma non trovati in ") +
             QDir::toNativeSeparators(DataFiles::root()) +
             QStringLiteral(": reinstallare il programma. Nessuna modifica."));
        return Result::Failed;
    }
    if (hadConfig) {
        // A configuration that start-up would refuse is never completed around: it
        // would only make an installation that every command refuses.
        const IniFile ini(config);
        // A read error takes precedence. Only a file that was read is checked by
        // configurationProblem, and that message is shown as it stands with the file's path added.
        QString problem =
            ini.error().isEmpty()
                ? Startup::configurationProblem(Startup::readConfiguration(ini))
                : QStringLiteral("Impossibile leggere il file di configurazione: ") + ini.error();
        if (!problem.isEmpty()) {
            fail(problem + QStringLiteral("\rFile: ") + QDir::toNativeSeparators(config) +
                 QStringLiteral("\rCorreggere il file, oppure rinominarlo perché init ne crei uno nuovo. "
                                "Nessuna modifica."));
            return Result::Failed;
        }
        // A seventh rfq character of "0" means a server database, so no local folders, database or
        // configuration file are made.
        if (Startup::readConfiguration(ini).rfq7 == QLatin1String("0"))
            return installServer();
    }

    // mkpath also succeeds when the folder exists, so only a folder that cannot be made stops the
    // run; "help/html" makes "help" too.
    for (const char* folder : {"DataBase", "ALLEGATI", "stampe", "help/html"})
        if (!home.mkpath(QString::fromLatin1(folder))) {
            fail(QStringLiteral("Impossibile creare la cartella ") +
                 home.filePath(QString::fromLatin1(folder)));
            return Result::Failed;
        }

    const bool hadDatabase = QFileInfo::exists(database);
    bool emptyDatabase = false;
    // checkDatabase sets emptyDatabase for a zero-length file or one with no tables. A database of
    // another program stops here, before anything is written.
    if (hadDatabase && !checkDatabase(database, &emptyDatabase))
        return Result::Failed;
    if (!hadDatabase || emptyDatabase) {
        // The database is built under a temporary name, so a failure leaves no half
        // database; an existing one holds no table, so nothing is lost in replacing it.
        const QString building = database + QStringLiteral(".nuovo");
        // A .nuovo file left from an earlier run is removed so the build starts from nothing.
        QFile::remove(building);
        if (!createDatabase(building)) {
            QFile::remove(building);
            return Result::Failed;
        }
        // The empty file must go first because QFile::rename does not overwrite an existing
        // target. If it cannot be removed, the new build is discarded.
        if ((emptyDatabase && !QFile::remove(database)) || !QFile::rename(building, database)) {
            QFile::remove(building);
            fail(QStringLiteral("Impossibile creare il database ") + database);
            return Result::Failed;
        }
        // Recorded under the relative path that databaseFile uses, so created() names it like the
        // other items.
        m_created << QStringLiteral("DataBase/VESPOV2.sqlite");
    }

    // With keepExisting true, only missing files are written and only those land in m_created. A
    // local-mode configurazione.ini is written only when none was there.
    if (!writeProgramFiles(true) || !writeFile(QStringLiteral("configurazione.ini"),
                                               DataFiles::read(QStringLiteral("configurazione.ini")), true))
        return Result::Failed;
    // Created only when neither the configuration nor the database existed. Otherwise an empty
    // m_created means every item was already there: a folder holding only configurazione.ini gets
    // the database and files and returns Completed.
    if (!hadConfig && !hadDatabase)
        return Result::Created;
    return m_created.isEmpty() ? Result::AlreadyInstalled : Result::Completed;
}

// An existing database file is kept when it holds this program's tables; one with
// no table at all (an empty file) is to be built; anything else is refused.
bool Installer::checkDatabase(const QString& path, bool* empty)
{
    const QString shown = QDir::toNativeSeparators(path);
    // A zero-length file is reported as empty without being opened as a database.
    if (QFileInfo(path).size() == 0) {
        *empty = true;
        return true;
    }
    DbError error;
    auto db = Database::openSqlite(path, &error);
    if (!db)
        return fail(QStringLiteral("Impossibile aprire il database ") + shown + QStringLiteral(": ") +
                    error.describe());
    Query q = db->query(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"));
    if (!q.ok())
        return fail(QStringLiteral("Il file ") + shown + QStringLiteral(" non è un database leggibile (") +
                    q.error()->describe() + QStringLiteral("). Nessuna modifica."));
    QStringList tables;
    while (q.next())
        tables << q.value(0).toString();
    *empty = tables.isEmpty();
    // Only A_DATIGENERALI decides: a database holding it is kept as this program's, and no missing
    // table is added to it here.
    if (*empty || tables.contains(QStringLiteral("A_DATIGENERALI"), Qt::CaseInsensitive))
        return true;
    // tables.first() is just the first name sqlite_master returned, shown as an example of what
    // the file holds.
    return fail(QStringLiteral("Il database ") + shown + QStringLiteral(" contiene la tabella ") +
                tables.first() +
                QStringLiteral(" ma non A_DATIGENERALI: non è un database di questo programma, "
                               "né un database vuoto. Nessuna modifica."));
}

Installer::Result Installer::installServer()
{
    // mkpath results are ignored here: a folder that cannot be made surfaces as a failed write,
    // since writeFile makes each file's folder again.
    for (const char* folder : {"stampe", "help/html"})
        QDir(m_home).mkpath(QString::fromLatin1(folder));
    if (!writeProgramFiles(true))
        return Result::Failed;

    // connect reports its own problem through m_dialogs and may ask for a missing server name; the
    // text stored here only says that the connection failed.
    Startup startup(m_home, m_dialogs, QDate::currentDate());
    if (!startup.connect()) {
        fail(QStringLiteral("Connessione al database sul server non riuscita."));
        return Result::Failed;
    }
    Database& db = *startup.database();
    // Two workstations set up together: the second finds the tables of the first.
    DatabaseLock lock(db, DatabaseLock::schemaLock());
    if (lock.error()) {
        fail(QStringLiteral("Impossibile creare le tabelle: ") + lock.error()->describe());
        return Result::Failed;
    }
    // The names are read only once the lock is held, so the check below sees tables made by an
    // install that held the lock earlier.
    const QStringList existing = db.tableNames();
    if (existing.contains(QStringLiteral("A_DATIGENERALI"), Qt::CaseInsensitive))
        return Result::ServerExisting;
    // Any table of the current schema without A_DATIGENERALI marks a partial or foreign database,
    // which is refused rather than completed. Tables with other names are ignored.
    for (const Table& table : Schema::tables())
        if (existing.contains(table.name, Qt::CaseInsensitive)) {
            fail(QStringLiteral("Il database sul server contiene la tabella ") + table.name +
                 QStringLiteral(" ma non A_DATIGENERALI: non è un database di questo programma, "
                                "né un database vuoto. Nessuna modifica."));
            return Result::Failed;
        }
    QString error;
    if (!populate(db, &error)) {
        fail(error);
        return Result::Failed;
    }
    return Result::ServerCreated;
}

// Writes every shipped file under help and stampe, then three single files, stopping at the first
// that fails; files already written stay in place.
bool Installer::writeProgramFiles(bool keepExisting)
{
    // Report templates a bank has adapted are kept like the other files.
    for (const QString& folder : {QStringLiteral("help"), QStringLiteral("stampe")})
        for (const QString& file : DataFiles::list(folder))
            if (!writeFile(file, DataFiles::read(file), keepExisting))
                return false;
    return writeFile(QStringLiteral("NEW_DIV.CSV"), DataFiles::read(QStringLiteral("NEW_DIV.CSV")),
                     keepExisting) &&
           writeFile(QStringLiteral("configurazione_base.ini"),
                     DataFiles::read(QStringLiteral("configurazione_base.ini")), keepExisting) &&
           writeFile(QStringLiteral("risposta_indagine.xsd"),
                     DataFiles::read(QStringLiteral("risposta_indagine.xsd")), keepExisting);
}

// Returns false so a failing step can end with return fail(...); only the last message is kept in
// m_error.
bool Installer::fail(const QString& text)
{
    m_error = text;
    return false;
}

bool Installer::writeFile(const QString& relativePath, const QByteArray& content, bool keepExisting)
{
    const QString path = QDir(m_home).filePath(relativePath);
    // An existing file is left untouched and is not counted in m_created.
    if (keepExisting && QFileInfo::exists(path))
        return true;
    // The help pages and the report templates count as one item each of what was created.
    const QString folder = relativePath.section(QLatin1Char('/'), 0, 0);
    // For example, two report files under stampe both count as the one item "stampe", while
    // NEW_DIV.CSV counts as itself.
    const QString item =
        folder == QLatin1String("help") || folder == QLatin1String("stampe") ? folder : relativePath;
    if (!m_created.contains(item))
        m_created << item;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile replaces the target only on commit, so a failed write leaves no partial file at
    // the path.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        return fail(QStringLiteral("Impossibile scrivere il file ") + path + QStringLiteral(": ") +
                    file.errorString());
    return true;
}

bool Installer::createDatabase(const QString& path)
{
    DbError error;
    auto db = Database::openSqlite(path, &error);
    if (!db)
        return fail(QStringLiteral("Impossibile creare il database: ") + error.describe());
    QString populateError;
    // Because fail returns false, the result is false exactly when populate fails, and populate's
    // message ends up in m_error.
    return populate(*db, &populateError) || fail(populateError);
}

bool Installer::populate(Database& db, QString* error)
{
    // This lambda shadows the member fail: populate is static and reports only through the error
    // out-parameter.
    const auto fail = [error](const QString& text) {
        *error = text;
        return false;
    };
    // The tables are created before any code table is loaded into them; the first error stops
    // everything after it.
    if (auto e = SchemaBuilder(db).create())
        return fail(QStringLiteral("Impossibile creare le tabelle: ") + e->describe());

    // Each code table is parsed from codici/<name>.csv in the shipped data and its rows replace
    // the table's contents. The first table that fails to parse or load stops the rest.
    const QStringList tables{QStringLiteral("T_STATO"), QStringLiteral("T_DIVISE"),
                             QStringLiteral("T_COMUNI"), QStringLiteral("T_TRAP"), QStringLiteral("T_TCOL")};
    for (const QString& table : tables) {
        QString parseError;
        const auto rows = CodeTableLoader::parse(
            table,
            QString::fromUtf8(DataFiles::read(QStringLiteral("codici/") + table + QStringLiteral(".csv"))),
            &parseError);
        if (!rows)
            return fail(table + QStringLiteral(": ") + parseError);
        if (auto e = CodeTableLoader::replace(db, table, *rows))
            return fail(table + QStringLiteral(": ") + e->describe());
    }

    // The tables are already current and the currencies equal the shipped file:
    // no upgrade step has anything left to do.
    SettingsStore settings(db);
    // The first flag that cannot be stored ends populate with that store's message.
    for (const char* flag : {"FXD", "AR4", "AR5", "PGO"})
        if (auto e = settings.markComplete(QString::fromLatin1(flag)))
            return fail(e->describe());
    return true;
}

} // namespace vespo
