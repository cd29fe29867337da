#pragma once

#include <memory>

#include <QDate>
#include <QTemporaryDir>

#include "Database.h"
#include "Schema.h"

namespace vespo::test {

// The database a test runs on, from VESPO_TEST_BACKEND: "sqlite" (the default), or
// the PostgreSQL server that scripts/pg-server.sh starts, reached through the ODBC
// data source ("pg_dsn") or through a connection string ("pg_conn").
enum class Backend
{
    Sqlite,
    PostgresDsn,
    PostgresConnectionString
};

// The rows of a query, cells joined by '|', Null shown as "<null>".
QStringList rows(Database& db, const QString& sql, const QVariantList& params = {});

// The exit code of a test program that cannot run on its backend.
constexpr int skipExitCode = 77;

// A temporary program folder: configuration, database and currency file, laid
// out fresh by the installer or shaped as an earlier version left them. On the
// server each folder has a database of its own: a login role with a schema of
// the same name, which PostgreSQL's search path makes the role's default, so
// tests run side by side without seeing each other's tables.
class TestHome
{
  public:
    TestHome();
    ~TestHome();
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    static Backend backend();
    static bool onServer() { return backend() != Backend::Sqlite; }
    // Empty when the backend can be used; otherwise why not (for QSKIP).
    static QString unavailable();

    QString path() const { return m_dir.path(); }
    QString file(const QString& relative) const;

    // The lines of [opzioni] that select this folder's database: rfq and, on the
    // server, the server name and the credentials or the connection string.
    QString connectionKeys() const;
    // What the ODBC driver is given to reach this folder's server database.
    QString odbcString() const;
    const QString& serverUser() const { return m_user; }
    const QString& serverPassword() const { return m_password; }
    // Gives the server role another password (the server backends only).
    bool changePassword(const QString& password);

    // A new installation, as "vespo init" makes it.
    bool install();
    // Configuration and currency file of an installation, with a database holding
    // the tables and columns of an earlier version and no settings.
    bool installOld(SchemaStage stage);

    void writeConfig(const QString& opzioni); // the body of [opzioni]
    void writeFile(const QString& relative, const QByteArray& content);

    // A new connection to this folder's database.
    std::unique_ptr<Database> open() const;

    static QDate today() { return QDate(2026, 3, 7); }

  private:
    std::unique_ptr<Database> admin() const;

    QTemporaryDir m_dir;
    QString m_user; // also the schema's name
    QString m_password;
};

} // namespace vespo::test

// Skips the test function when its backend cannot be reached; for init().
#define VESPO_REQUIRE_BACKEND()                                                                              \
    do {                                                                                                     \
        if (const QString why = vespo::test::TestHome::unavailable(); !why.isEmpty())                        \
            QSKIP(qPrintable(why));                                                                          \
    } while (false)
