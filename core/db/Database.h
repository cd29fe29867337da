#pragma once

#include <memory>
#include <optional>

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "DbError.h"
#include "Dialect.h"
#include "Statement.h"

namespace vespo {

class SqliteConnection;

// The shared connection of a run, with the dialect of its engine. Every value
// reaches the database as a bound parameter: a QString (even a null one) binds as
// text, QVariant() binds as Null, dates take the engine's stored form.
class Database
{
  public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    static std::unique_ptr<Database> openSqlite(const QString& path, DbError* error);
    // Opens an ODBC connection string as Qt's ODBC driver takes it (a data source
    // as "NAME;UID=..;PWD=..", or a string with DRIVER= or SERVER=).
    static std::unique_ptr<Database> openOdbc(const QString& connectString, DbError* error);
    // The same for another program's database that is only read: an engine the
    // driver does not name is taken too, with standard SQL (Engine::Other).
    static std::unique_ptr<Database> openForeignOdbc(const QString& connectString, DbError* error);

    const Dialect& dialect() const { return *m_dialect; }
    Engine engine() const { return m_dialect->engine(); }
    QSqlDatabase handle() const { return QSqlDatabase::database(m_connectionName, false); }

    // A statement to run many times; a failed prepare is its error and fails every run.
    Statement prepare(const QString& sql) const;
    // "INSERT INTO <table> (<columns>) VALUES (?, ...)": all of the table's columns in
    // their stored order from Schema, or the named subset (each must exist in the
    // schema, else the statement carries an error).
    Statement prepareInsert(const QString& table, const QStringList& columns = {}) const;

    // One-shot statements: prepared and run once.
    Query query(const QString& sql, const QVariantList& params = {}) const;
    std::optional<DbError> exec(const QString& sql, const QVariantList& params = {}) const;
    // The same, giving the number of rows a data-changing statement touched.
    std::optional<DbError> exec(const QString& sql, const QVariantList& params, int* rowsAffected) const;

    // Whether the connection still reaches the database: one round trip to the server.
    bool ping() const;
    // Opens the same connection again with the same options, after the server
    // dropped it (a restart). Only between units of work: an open transaction is
    // lost with the old connection, and statements prepared before must be prepared again.
    std::optional<DbError> reopen();

    // Tables of the connection's own schema.
    QStringList tableNames() const;
    bool tableExists(const QString& table) const;
    QStringList columnNames(const QString& table) const;
    bool hasColumn(const QString& table, const QString& column) const;

    // A writing transaction takes the database's write lock at once where the engine
    // would otherwise lock only at the first write (SQLite). A transaction begun
    // inside another joins it: its commit keeps its changes for the outer
    // transaction to commit. Its rollback undoes only its own changes on SQLite (a
    // savepoint); through ODBC, whose drivers release savepoints of their own after
    // every statement, it makes the outer transaction roll back instead of committing.
    std::optional<DbError> beginTransaction(bool writing = false);
    std::optional<DbError> commit();
    void rollback();

  private:
    friend class Statement;
    Database(QString connectionName, std::unique_ptr<Dialect> dialect);
    static std::unique_ptr<Database> openOdbc(const QString& connectString, DbError* error, bool anyEngine);
    // Opens the connection configured under that Qt connection name.
    static std::unique_ptr<Database> adopt(const QString& connectionName, DbError* error,
                                           bool anyEngine = false);
    QVariant bindable(const QVariant& value) const;
    // The engine's own handle when the connection is Qt's SQLite driver, else null.
    SqliteConnection* sqlite() const { return m_sqlite.get(); }
    // Takes the engine's handle of a newly opened connection, releasing the statements
    // prepared on the one before.
    void takeHandle();
    // What every new connection of the engine is given after it opens.
    void configure() const;

    QString savepoint() const { return QStringLiteral("vespo_%1").arg(m_depth - 1); }
    bool savepoints() const { return engine() == Engine::Sqlite; }

    QString m_connectionName;
    std::unique_ptr<Dialect> m_dialect;
    std::unique_ptr<SqliteConnection> m_sqlite;
    int m_depth = 0;       // open transactions: the outer one and those inside it
    bool m_doomed = false; // an inner transaction rolled back where it had no savepoint
};

// Changes that belong together: committed explicitly, rolled back when left uncommitted.
class Transaction
{
  public:
    enum class Kind
    {
        Normal,
        Writing
    };

    explicit Transaction(Database& db, Kind kind = Kind::Normal);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    const std::optional<DbError>& error() const { return m_error; }
    std::optional<DbError> commit();

  private:
    Database& m_db;
    bool m_open = false;
    std::optional<DbError> m_error;
};

} // namespace vespo
