#pragma once

#include <memory>
#include <optional>

#include <QDateTime>
#include <QString>
#include <QVariant>

#include "Schema.h"

class QSqlDatabase;

namespace vespo {

enum class Engine { Sqlite, SqlServer, Postgres };

// What differs between the database engines: data definition, row limits, null
// tests, identifier quoting and the stored form of dates. Services build their
// SQL from these pieces and bind every value, so they stay engine-neutral.
class Dialect
{
public:
    virtual ~Dialect() = default;

    virtual Engine engine() const = 0;
    virtual QString name() const = 0;

    virtual QString columnType(const Column& column) const = 0;
    virtual QString createTable(const QString& table, const QList<Column>& columns) const = 0;
    virtual QString addColumn(const QString& table, const Column& column) const = 0;
    // Empty when the engine cannot change a column's type in place (the step is then a no-op).
    virtual std::optional<QString> alterColumnType(const QString& table, const Column& column) const = 0;
    virtual QString createIndex(const QString& table, const QStringList& columns) const;

    // "SELECT <rest>" limited to the first n rows; rest holds columns, FROM, WHERE and ORDER BY.
    virtual QString selectTop(int n, const QString& rest) const = 0;
    virtual QString quoteIdentifier(const QString& identifier) const = 0;
    virtual QString isNull(const QString& expression) const { return expression + QStringLiteral(" IS NULL"); }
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
    QString name() const override { return QStringLiteral("SQLite"); }
    QString columnType(const Column& column) const override;
    QString createTable(const QString& table, const QList<Column>& columns) const override;
    QString addColumn(const QString& table, const Column& column) const override;
    std::optional<QString> alterColumnType(const QString& table, const Column& column) const override;
    QString selectTop(int n, const QString& rest) const override;
    QString quoteIdentifier(const QString& identifier) const override;
    QVariant dateParameter(const QDateTime& value) const override;
};

// The data definition the server databases of earlier versions were created with.
class SqlServerDialect : public Dialect
{
public:
    Engine engine() const override { return Engine::SqlServer; }
    QString name() const override { return QStringLiteral("SQL Server"); }
    QString columnType(const Column& column) const override;
    QString createTable(const QString& table, const QList<Column>& columns) const override;
    QString addColumn(const QString& table, const Column& column) const override;
    std::optional<QString> alterColumnType(const QString& table, const Column& column) const override;
    QString selectTop(int n, const QString& rest) const override;
    QString quoteIdentifier(const QString& identifier) const override;
};

class PostgresDialect : public Dialect
{
public:
    Engine engine() const override { return Engine::Postgres; }
    QString name() const override { return QStringLiteral("PostgreSQL"); }
    QString columnType(const Column& column) const override;
    QString createTable(const QString& table, const QList<Column>& columns) const override;
    QString addColumn(const QString& table, const Column& column) const override;
    std::optional<QString> alterColumnType(const QString& table, const Column& column) const override;
    QString selectTop(int n, const QString& rest) const override;
    QString quoteIdentifier(const QString& identifier) const override;
};

} // namespace vespo
