#include "Installer.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "CodeTableLoader.h"
#include "DataFiles.h"
#include "Database.h"
#include "SchemaBuilder.h"
#include "SettingsStore.h"
#include "Startup.h"

namespace vespo {

Installer::Result Installer::install()
{
    const QDir home(m_home);
    const QString config = home.filePath(QStringLiteral("configurazione.ini"));
    const QString database = Startup::databaseFile(m_home);
    if (QFileInfo::exists(config) || QFileInfo::exists(database))
        return Result::AlreadyInstalled;

    for (const char* folder : {"DataBase", "ALLEGATI", "stampe", "help/html"})
        if (!home.mkpath(QString::fromLatin1(folder))) {
            fail(QStringLiteral("Impossibile creare la cartella ") + home.filePath(QString::fromLatin1(folder)));
            return Result::Failed;
        }

    // The database is built under a temporary name, so a failure leaves no half database.
    const QString building = database + QStringLiteral(".nuovo");
    QFile::remove(building);
    if (!createDatabase(building)) {
        QFile::remove(building);
        return Result::Failed;
    }
    if (!QFile::rename(building, database)) {
        fail(QStringLiteral("Impossibile creare il database ") + database);
        return Result::Failed;
    }

    for (const QString& file : DataFiles::list(QStringLiteral("help")))
        if (!writeFile(file, DataFiles::read(file)))
            return Result::Failed;
    if (!writeFile(QStringLiteral("NEW_DIV.CSV"), DataFiles::read(QStringLiteral("NEW_DIV.CSV")))
        || !writeFile(QStringLiteral("configurazione_base.ini"), DataFiles::read(QStringLiteral("configurazione_base.ini")))
        || !writeFile(QStringLiteral("configurazione.ini"), DataFiles::read(QStringLiteral("configurazione.ini"))))
        return Result::Failed;
    return Result::Created;
}

bool Installer::fail(const QString& text)
{
    m_error = text;
    return false;
}

bool Installer::writeFile(const QString& relativePath, const QByteArray& content)
{
    const QString path = QDir(m_home).filePath(relativePath);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        return fail(QStringLiteral("Impossibile scrivere il file ") + path + QStringLiteral(": ") + file.errorString());
    return true;
}

bool Installer::createDatabase(const QString& path)
{
    DbError error;
    auto db = Database::openSqlite(path, &error);
    if (!db)
        return fail(QStringLiteral("Impossibile creare il database: ") + error.describe());
    if (auto e = SchemaBuilder(*db).create())
        return fail(QStringLiteral("Impossibile creare le tabelle: ") + e->describe());

    const QStringList tables{QStringLiteral("T_STATO"), QStringLiteral("T_DIVISE"), QStringLiteral("T_COMUNI"),
                             QStringLiteral("T_TRAP"), QStringLiteral("T_TCOL")};
    for (const QString& table : tables) {
        QString parseError;
        const auto rows = CodeTableLoader::parse(
            table, QString::fromUtf8(DataFiles::read(QStringLiteral("codici/") + table + QStringLiteral(".csv"))),
            &parseError);
        if (!rows)
            return fail(table + QStringLiteral(": ") + parseError);
        if (auto e = CodeTableLoader::replace(*db, table, *rows))
            return fail(table + QStringLiteral(": ") + e->describe());
    }

    // The tables are already current and the currencies equal the shipped file:
    // no upgrade step has anything left to do.
    SettingsStore settings(*db);
    for (const char* flag : {"FXD", "AR4", "AR5", "PGO"})
        if (auto e = settings.markComplete(QString::fromLatin1(flag)))
            return fail(e->describe());
    return true;
}

} // namespace vespo
