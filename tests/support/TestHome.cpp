/*
 * Sets up and tears down the installation that tests run on: SQLite by default, or PostgreSQL
 * through a DSN or a full connection string, as VESPO_TEST_BACKEND chooses. For a server run, the
 * constructor creates a new login role and a schema of the same name through an admin connection.
 * connectionKeys and odbcString pass that role's credentials to the configuration and to open(),
 * and the destructor drops both. install() and installOld() write configurazione.ini and build the
 * database, and rows() flattens query results into strings.
 */
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cstdio>
#include <cstdlib>

#include "DataFiles.h"
#include "Installer.h"
#include "SchemaBuilder.h"
#include "ScriptedDialogs.h"
#include "Startup.h"

namespace vespo::test {

namespace {

QString env(const char* name)
{
    return qEnvironmentVariable(name);
}

QString serverString(const QString& user, const QString& password)
{
    return QStringLiteral("DRIVER={PostgreSQL Unicode};SERVER=%1;PORT=%2;DATABASE=%3;UID=%4;PWD=%5")
        .arg(env("VESPO_TEST_PG_HOST"), env("VESPO_TEST_PG_PORT"), env("VESPO_TEST_PG_DATABASE"), user,
             password);
}

// A server test program without its server runs nothing: it says why and leaves
// before main() with the code ctest reports as skipped (SKIP_RETURN_CODE in
// tests/CMakeLists.txt), so it never shows as passed.
const bool serverReachable = [] {
    if (const QString why = TestHome::unavailable(); !why.isEmpty()) {
        std::fprintf(stderr, "SKIP: %s\n", qPrintable(why));
        std::exit(skipExitCode);
    }
    return true;
}();

} // namespace

Backend TestHome::backend()
{
    const QString name = env("VESPO_TEST_BACKEND");
    if (name == QLatin1String("pg_dsn"))
        return Backend::PostgresDsn;
    if (name == QLatin1String("pg_conn"))
        return Backend::PostgresConnectionString;
    return Backend::Sqlite;
}

QString TestHome::unavailable()
{
    // An empty VESPO_TEST_PG_PORT is the only condition checked. Any set port counts as available
    // without a connection attempt.
    if (!onServer() || !env("VESPO_TEST_PG_PORT").isEmpty())
        return {};
    return QStringLiteral(
        "PostgreSQL non avviato: scripts/pg-server.sh start e le variabili del suo file env");
}

TestHome::TestHome()
{
    if (!onServer() || !unavailable().isEmpty())
        return;
    // Server_Utente and Server_Password keep their first 10 characters.
    const QString tag =
        QString::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, QLatin1Char('0'));
    m_user = QStringLiteral("vt") + tag;
    m_password = QStringLiteral("pw") + tag;
    auto db = admin();
    if (!db)
        return;
    db->exec(QStringLiteral("CREATE ROLE ") + m_user + QStringLiteral(" LOGIN PASSWORD '") + m_password +
             QLatin1Char('\''));
    db->exec(QStringLiteral("CREATE SCHEMA ") + m_user + QStringLiteral(" AUTHORIZATION ") + m_user);
}

TestHome::~TestHome()
{
    // An empty m_user means the constructor returned before choosing a name, so there is nothing
    // to drop. The schema goes first because PostgreSQL refuses to drop a role that still owns
    // objects.
    if (m_user.isEmpty())
        return;
    if (auto db = admin()) {
        db->exec(QStringLiteral("DROP SCHEMA IF EXISTS ") + m_user + QStringLiteral(" CASCADE"));
        db->exec(QStringLiteral("DROP ROLE IF EXISTS ") + m_user);
    }
}

bool TestHome::changePassword(const QString& password)
{
    auto db = admin();
    // The role is the test's own and the text a constant of the test: no user input.
    if (!db ||
        db->exec(QStringLiteral("ALTER ROLE ") + m_user + QStringLiteral(" PASSWORD '") +
                 QString(password).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'')))
        return false;
    m_password = password;
    return true;
}

std::unique_ptr<Database> TestHome::admin() const
{
    DbError error;
    auto db = Database::openOdbc(
        serverString(env("VESPO_TEST_PG_ADMIN"), env("VESPO_TEST_PG_ADMIN_PASSWORD")), &error);
    if (!db)
        qWarning("PostgreSQL: %s", qPrintable(error.describe()));
    return db;
}

QString TestHome::file(const QString& relative) const
{
    return QDir(path()).filePath(relative);
}

QString TestHome::connectionKeys() const
{
    switch (backend()) {
    case Backend::Sqlite:
        // Each backend writes its own rfq value. The DSN backend gives user and password as
        // separate keys, while the connection-string backend embeds them in Server_Conn.
        return QStringLiteral("rfq=VESPO01000000\n");
    case Backend::PostgresDsn:
        return QStringLiteral(
                   "rfq=VESPO00000000\nServer_Nome=SRVTEST\nServer_Utente=%1\nServer_Password=%2\n")
            .arg(m_user, m_password);
    case Backend::PostgresConnectionString:
        break;
    }
    return QStringLiteral("rfq=VESPO000000X0\nServer_Nome=SRVTEST\nServer_Conn=%1\n")
        .arg(serverString(m_user, m_password));
}

QString TestHome::odbcString() const
{
    // The DSN backend appends the role's UID and PWD to VESPO_TEST_PG_DSN. Any other backend gets
    // the full driver string.
    if (backend() == Backend::PostgresDsn)
        return env("VESPO_TEST_PG_DSN") + QStringLiteral(";UID=") + m_user + QStringLiteral(";PWD=") +
               m_password;
    return serverString(m_user, m_password);
}

bool TestHome::install()
{
    if (onServer())
        writeConfig(connectionKeys() + QStringLiteral("debug=0\n"));
    // The installer gets dialogs with no scripted answers, so any question it asks is declined.
    // Whatever it showed is printed as a warning.
    ScriptedDialogs dialogs;
    const auto result = Installer(path(), dialogs).install();
    if (!dialogs.shown.isEmpty())
        qWarning("%s", qPrintable(dialogs.texts().join(QLatin1Char('\n'))));
    // Only Created or ServerCreated count as success; any other Installer result returns false.
    return result == Installer::Result::Created || result == Installer::Result::ServerCreated;
}

bool TestHome::installOld(SchemaStage stage)
{
    QDir(path()).mkpath(QStringLiteral("DataBase"));
    // Unlike install(), this writes the configuration and NEW_DIV.CSV for every backend. It then
    // builds the schema only up to the given stage, and a falsy result from create means success.
    writeConfig(connectionKeys() + QStringLiteral("debug=0\n"));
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
    // A file that cannot be opened is skipped without notice. Truncate replaces any earlier
    // content.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(content);
}

std::unique_ptr<Database> TestHome::open() const
{
    DbError error;
    if (!onServer())
        return Database::openSqlite(Startup::databaseFile(path()), &error);
    auto db = Database::openOdbc(odbcString(), &error);
    if (!db)
        qWarning("PostgreSQL: %s", qPrintable(error.describe()));
    return db;
}

QStringList rows(Database& db, const QString& sql, const QVariantList& params)
{
    QStringList result;
    Query q = db.query(sql, params);
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.columnCount(); ++i)
            cells << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        result << cells.join(QLatin1Char('|'));
    }
    return result;
}

} // namespace vespo::test
