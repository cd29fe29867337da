#pragma once

#include <memory>
#include <optional>

#include <QDateTime>
#include <QString>
#include <QVariant>

#include "Schema.h"

class QSqlDatabase;

namespace vespo {

enum class Engine
{
    Sqlite,
    SqlServer,
    Postgres,
    Other // another program's database, only read through ODBC
};

// What differs between the database engines: data definition, row limits, null
// tests, identifier quoting and the stored form of dates. Services build their
// SQL from these pieces and bind every value, so they stay engine-neutral.
class Dialect
{
  public:
    virtual ~Dialect() = default;

    virtual Engine engine() const = 0;

    virtual QString columnType(const Column& column) const = 0;
    // Standard SQL unless the engine needs its own form.
    virtual QString createTable(const QString& table, const QList<Column>& columns) const;
    virtual QString addColumn(const QString& table, const Column& column) const;
    // Empty when the engine cannot change a column's type in place (the step is then a no-op).
    virtual std::optional<QString> alterColumnType(const QString& table, const Column& column) const = 0;
    virtual QString createIndex(const QString& table, const QStringList& columns) const;
    // The name createIndex gives the index of these columns.
    static QString indexName(const QString& table, const QStringList& columns);
    // "SELECT 1" when the index named by the first parameter exists on the table named
    // by the second, in the connection's own schema.
    virtual QString indexQuery() const = 0;

    // Statements that prepare a database for the tables of this dialect; each may
    // run again on a prepared database and then changes nothing.
    virtual QStringList setupStatements() const { return {}; }

    // Catalog queries over the connection's own schema: table names, and the column
    // names of the table bound as the one parameter, in their order. Empty when the
    // driver's own catalog is precise enough.
    virtual QString tablesQuery() const { return {}; }
    virtual QString columnsQuery() const { return {}; }

    // Takes an exclusive lock named by the one text parameter, held until the
    // transaction ends; empty when a writing transaction already serialises writers.
    virtual QString transactionLock() const { return {}; }
    // The same lock held by the connection until it is released explicitly.
    virtual QString sessionLock() const { return {}; }
    virtual QString sessionUnlock() const { return {}; }
    // "SELECT 1 FROM <table> WHERE <where>", keeping the rows found from being
    // deleted or changed by others until the transaction ends.
    virtual QString selectForShare(const QString& table, const QString& where) const
    {
        return QStringLiteral("SELECT 1 FROM ") + table + QStringLiteral(" WHERE ") + where;
    }
    // A writing transaction that holds the database's write lock from its start.
    virtual QString beginWriting() const { return {}; }
    // Whether tables and columns created in a transaction disappear with its rollback.
    virtual bool transactionalDdl() const { return false; }

    // "<expression> LIKE ?", comparing without case as the text columns do.
    virtual QString like(const QString& expression) const { return expression + QStringLiteral(" LIKE ?"); }

    // "SELECT <rest>" limited to the first n rows; rest holds columns, FROM, WHERE and ORDER BY.
    virtual QString selectTop(int n, const QString& rest) const;
    virtual QString quoteIdentifier(const QString& identifier) const;
    virtual QString isNull(const QString& expression) const
    {
        return expression + QStringLiteral(" IS NULL");
    }
    virtual QString isNotNull(const QString& expression) const
    {
        return expression + QStringLiteral(" IS NOT NULL");
    }

    // A date/time value as it is bound to a statement.
    virtual QVariant dateParameter(const QDateTime& value) const { return value; }

    static std::unique_ptr<Dialect> create(Engine engine);
    static std::optional<Engine> engineOf(const QSqlDatabase& db);
};

class SqliteDialect : public Dialect
{
  public:
    Engine engine() const override { return Engine::Sqlite; }
    QString columnType(const Column& column) const override;
    std::optional<QString> alterColumnType(const QString& table, const Column& column) const override;
    QVariant dateParameter(const QDateTime& value) const override;
    QString beginWriting() const override { return QStringLiteral("BEGIN IMMEDIATE"); }
    bool transactionalDdl() const override { return true; }
    QString indexQuery() const override;
};

// The data definition the server databases of earlier versions were created with.
class SqlServerDialect : public Dialect
{
  public:
    Engine engine() const override { return Engine::SqlServer; }
    QString columnType(const Column& column) const override;
    QString createTable(const QString& table, const QList<Column>& columns) const override;
    QString addColumn(const QString& table, const Column& column) const override;
    std::optional<QString> alterColumnType(const QString& table, const Column& column) const override;
    QString selectTop(int n, const QString& rest) const override;
    QString quoteIdentifier(const QString& identifier) const override;
    QString tablesQuery() const override;
    QString columnsQuery() const override;
    QString transactionLock() const override;
    QString sessionLock() const override;
    QString sessionUnlock() const override;
    QString selectForShare(const QString& table, const QString& where) const override;
    bool transactionalDdl() const override { return true; }
    QString indexQuery() const override;
};

class PostgresDialect : public Dialect
{
  public:
    Engine engine() const override { return Engine::Postgres; }
    QString columnType(const Column& column) const override;
    std::optional<QString> alterColumnType(const QString& table, const Column& column) const override;
    QStringList setupStatements() const override;
    QString tablesQuery() const override;
    QString columnsQuery() const override;
    QString indexQuery() const override;
    QString transactionLock() const override;
    QString sessionLock() const override;
    QString sessionUnlock() const override;
    QString like(const QString& expression) const override;
    QString selectForShare(const QString& table, const QString& where) const override;
    bool transactionalDdl() const override { return true; }
};

// Another program's database whose engine the ODBC driver does not name (a Jet
// file through MDBTools, SQLite through its ODBC driver): only read with standard
// SELECT statements, so it defines nothing.
class ForeignDialect : public Dialect
{
  public:
    Engine engine() const override { return Engine::Other; }
    QString columnType(const Column&) const override { return {}; }
    std::optional<QString> alterColumnType(const QString&, const Column&) const override { return {}; }
    QString indexQuery() const override { return {}; }
};

} // namespace vespo
