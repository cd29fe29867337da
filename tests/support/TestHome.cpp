#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "DataFiles.h"
#include "Installer.h"
#include "SchemaBuilder.h"
#include "Startup.h"

namespace vespo::test {

TestHome::TestHome() = default;

QString TestHome::file(const QString& relative) const
{
    return QDir(path()).filePath(relative);
}

bool TestHome::install()
{
    return Installer(path()).install() == Installer::Result::Created;
}

bool TestHome::installOld(SchemaStage stage)
{
    QDir(path()).mkpath(QStringLiteral("DataBase"));
    writeConfig(QStringLiteral("rfq=VESPO01000000\ndebug=0\n"));
    writeFile(QStringLiteral("NEW_DIV.CSV"), "EUR;EURO\r\nUSD;DOLLARO USA\r\n");
    auto db = open();
    return db && !SchemaBuilder(*db).create(stage);
}

void TestHome::writeConfig(const QString& opzioni)
{
    writeFile(QStringLiteral("configurazione.ini"),
              (QStringLiteral("[connessione]\n[opzioni]\n") + opzioni).toUtf8());
}

void TestHome::writeFile(const QString& relative, const QByteArray& content)
{
    const QString target = file(relative);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile f(target);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(content);
}

std::unique_ptr<Database> TestHome::open() const
{
    DbError error;
    return Database::openSqlite(Startup::databaseFile(path()), &error);
}

} // namespace vespo::test
