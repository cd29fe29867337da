/*
 * Builds the SQL text that differs between engines. Dialect gives the standard forms: LIMIT,
 * double-quoted identifiers, plain CREATE TABLE and ADD COLUMN. The SQLite, SQL Server and
 * PostgreSQL dialects override column types, catalog queries, locks and row locking. engineOf maps
 * Qt's driver type to an Engine, and create maps that Engine to its dialect, so a connection gets
 * its dialect from what it turned out to be. Column types come from each Column's type and width.
 */
#include "Dialect.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QStringList>

#include "Conversions.h"

namespace vespo {

namespace {

// Trailing semicolons would end the statement before an appended clause. For example, "name FROM
// t;;" becomes "name FROM t".
QString withoutSemicolon(QString sql)
{
    sql = sql.trimmed();
    while (sql.endsWith(QLatin1Char(';')))
        sql.chop(1);
    return sql;
}

bool isText(const Column& column)
{
    return column.type == ColumnType::Text || column.type == ColumnType::Memo;
}

} // namespace

QString Dialect::indexName(const QString& table, const QStringList& columns)
{
    // The name is built the same way every time, so the index queries can find an index by it. For
    // example, Orders with A and B gives "IX_Orders_A_B".
    return QStringLiteral("IX_") + table + QLatin1Char('_') + columns.join(QLatin1Char('_'));
}

QString Dialect::createIndex(const QString& table, const QStringList& columns) const
{
    return QStringLiteral("CREATE INDEX ") + indexName(table, columns) + QStringLiteral(" ON ") + table +
           QStringLiteral(" (") + columns.join(QStringLiteral(", ")) + QStringLiteral(")");
}

QString SqliteDialect::indexQuery() const
{
    // Parameters are bound in order: the index name, then the table name.
    return QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='index' AND name=? COLLATE NOCASE "
                          "AND tbl_name=? COLLATE NOCASE");
}

QString SqlServerDialect::indexQuery() const
{
    return QStringLiteral("SELECT 1 FROM sys.indexes WHERE name=? AND object_id=OBJECT_ID(?)");
}

QString PostgresDialect::indexQuery() const
{
    // lower() matches the way unquoted names fold to lower case on PostgreSQL.
    return QStringLiteral("SELECT 1 FROM pg_indexes WHERE schemaname=current_schema() AND indexname=lower(?) "
                          "AND tablename=lower(?)");
}

QString Dialect::createTable(const QString& table, const QList<Column>& columns) const
{
    QStringList parts;
    for (const Column& c : columns)
        parts << c.name + QLatin1Char(' ') + columnType(c);
    return QStringLiteral("CREATE TABLE ") + table + QLatin1Char('(') + parts.join(QStringLiteral(", ")) +
           QLatin1Char(')');
}

QString Dialect::addColumn(const QString& table, const Column& column) const
{
    return QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD COLUMN ") + column.name +
           QLatin1Char(' ') + columnType(column);
}

QString Dialect::selectTop(int n, const QString& rest) const
{
    // For example, selectTop(5, "name FROM t;") gives "SELECT name FROM t LIMIT 5".
    return QStringLiteral("SELECT ") + withoutSemicolon(rest) + QStringLiteral(" LIMIT ") +
           QString::number(n);
}

QString Dialect::quoteIdentifier(const QString& identifier) const
{
    // An embedded quote is doubled: a"b becomes "a""b".
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

std::unique_ptr<Dialect> Dialect::create(Engine engine)
{
    switch (engine) {
    case Engine::Sqlite:
        return std::make_unique<SqliteDialect>();
    case Engine::SqlServer:
        return std::make_unique<SqlServerDialect>();
    case Engine::Postgres:
        return std::make_unique<PostgresDialect>();
    case Engine::Other:
        return std::make_unique<ForeignDialect>();
    }
    return nullptr;
}

std::optional<Engine> Dialect::engineOf(const QSqlDatabase& db)
{
    if (!db.driver())
        return std::nullopt;
    // Sybase is reported with the SQL Server types and shares that dialect. Any other type is left
    // to the caller, which may refuse it or use Engine::Other.
    switch (db.driver()->dbmsType()) {
    case QSqlDriver::SQLite:
        return Engine::Sqlite;
    case QSqlDriver::MSSqlServer:
    case QSqlDriver::Sybase:
        return Engine::SqlServer;
    case QSqlDriver::PostgreSQL:
        return Engine::Postgres;
    default:
        return std::nullopt;
    }
}

// SQLite. Text columns compare without case, as Jet and the server collation
// "Latin1_General_CI_AS" do; dates are stored as ISO text.

QString SqliteDialect::columnType(const Column& column) const
{
    switch (column.type) {
    case ColumnType::Text:
        // For example, width 50 gives "TEXT(50) COLLATE NOCASE".
        return QStringLiteral("TEXT(%1) COLLATE NOCASE").arg(column.width);
    case ColumnType::Memo:
        return QStringLiteral("TEXT COLLATE NOCASE");
    case ColumnType::Double:
        return QStringLiteral("REAL");
    case ColumnType::DateTime:
        return QStringLiteral("DATETIME");
    case ColumnType::Integer:
        return QStringLiteral("INTEGER");
    }
    return {};
}

std::optional<QString> SqliteDialect::alterColumnType(const QString&, const Column&) const
{
    // SQLite keeps any value in any column: widening is not needed.
    return std::nullopt;
}

QVariant SqliteDialect::dateParameter(const QDateTime& value) const
{
    // An invalid date is bound as Null rather than as empty text.
    return value.isValid() ? QVariant(conv::toIsoText(value)) : QVariant();
}

// SQL Server, as the earlier versions defined their tables.

namespace {
// A separator that follows every text column but the last, which gets the form without the comma.
const QString collation = QStringLiteral(" COLLATE Latin1_General_CI_AS NULL , ");
const QString lastCollation = QStringLiteral(" COLLATE Latin1_General_CI_AS NULL  ");
} // namespace

QString SqlServerDialect::columnType(const Column& column) const
{
    switch (column.type) {
    case ColumnType::Text:
        return QStringLiteral("[nvarchar] (%1)").arg(column.width);
    case ColumnType::Memo:
        // Memo has no unbounded type here; it is capped at 4000 characters.
        return QStringLiteral("[nvarchar] (4000)");
    case ColumnType::Double:
        return QStringLiteral("[float]");
    case ColumnType::DateTime:
        return QStringLiteral("[datetime]");
    case ColumnType::Integer:
        return QStringLiteral("[int]");
    }
    return {};
}

// For example, Name Text(30) and Qty Integer give "CREATE TABLE [dbo].[T] ([Name] [nvarchar] (30)
// COLLATE Latin1_General_CI_AS NULL , [Qty] [int] NULL ) ON [PRIMARY]".
QString SqlServerDialect::createTable(const QString& table, const QList<Column>& columns) const
{
    QString sql = QStringLiteral("CREATE TABLE [dbo].[") + table + QStringLiteral("] (");
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const Column& c = columns[i];
        const bool last = i == columns.size() - 1;
        sql += QLatin1Char('[') + c.name + QStringLiteral("] ") + columnType(c) + QLatin1Char(' ');
        if (isText(c))
            sql += last ? lastCollation : collation;
        else
            sql += last ? QStringLiteral("NULL ") : QStringLiteral("NULL ,");
    }
    return sql + QStringLiteral(") ON [PRIMARY]");
}

QString SqlServerDialect::addColumn(const QString& table, const Column& column) const
{
    // T-SQL adds a column with ADD alone, without the COLUMN keyword.
    return QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD [") + column.name +
           QStringLiteral("] ") + columnType(column) + QStringLiteral("; ");
}

std::optional<QString> SqlServerDialect::alterColumnType(const QString& table, const Column& column) const
{
    // The widened type is applied in place.
    return QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ALTER COLUMN  [") + column.name +
           QStringLiteral("] ") + columnType(column) + QStringLiteral("; ");
}

QString SqlServerDialect::selectTop(int n, const QString& rest) const
{
    // For example, selectTop(5, "name FROM t") gives "SELECT TOP 5 name FROM t".
    return QStringLiteral("SELECT TOP ") + QString::number(n) + QLatin1Char(' ') + withoutSemicolon(rest);
}

QString SqlServerDialect::quoteIdentifier(const QString& identifier) const
{
    // A closing bracket inside a name is doubled: a]b becomes [a]]b].
    return QLatin1Char('[') + QString(identifier).replace(QLatin1Char(']'), QLatin1String("]]")) +
           QLatin1Char(']');
}

QString SqlServerDialect::tablesQuery() const
{
    // SCHEMA_NAME() with no argument is the user's default schema; 'BASE TABLE' leaves out views.
    return QStringLiteral(
        "SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_SCHEMA = SCHEMA_NAME() "
        "AND TABLE_TYPE = 'BASE TABLE'");
}

QString SqlServerDialect::columnsQuery() const
{
    return QStringLiteral(
        "SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA = SCHEMA_NAME() "
        "AND TABLE_NAME = ? ORDER BY ORDINAL_POSITION");
}

QString SqlServerDialect::transactionLock() const
{
    // With the transaction as owner, the lock is released when the transaction commits or rolls
    // back.
    return QStringLiteral(
        "EXEC sp_getapplock @Resource = ?, @LockMode = 'Exclusive', @LockOwner = 'Transaction'");
}

QString SqlServerDialect::sessionLock() const
{
    // With the session as owner, the lock lasts until sp_releaseapplock or the end of the
    // connection.
    return QStringLiteral(
        "EXEC sp_getapplock @Resource = ?, @LockMode = 'Exclusive', @LockOwner = 'Session'");
}

QString SqlServerDialect::sessionUnlock() const
{
    return QStringLiteral("EXEC sp_releaseapplock @Resource = ?, @LockOwner = 'Session'");
}

QString SqlServerDialect::selectForShare(const QString& table, const QString& where) const
{
    // HOLDLOCK keeps the shared locks on the matched rows until the transaction ends, so other
    // writers wait.
    return QStringLiteral("SELECT 1 FROM ") + table + QStringLiteral(" WITH (HOLDLOCK, ROWLOCK) WHERE ") +
           where;
}

// PostgreSQL. Names are left unquoted, so they fold to lower case on both sides.
//
// Text compares without case, as on SQL Server ("_CI_") and in the local database:
// every text column carries the nondeterministic ICU collation vespo_ci (case
// ignored, accents kept, like Latin1_General_CI_AS). It keeps the declared widths
// and needs no extension, only an ICU-enabled server; citext would lose the widths
// and need CREATE EXTENSION rights. PostgreSQL refuses LIKE on nondeterministic
// collations, so like() compares under the deterministic ICU root collation with
// ILIKE, which ignores case in the same way.

namespace {
const QString pgCollation = QStringLiteral(" COLLATE vespo_ci");
} // namespace

// This must run before any table is created with columnType, whose text columns name vespo_ci. The
// existence check lets it run on every start without failing.
QStringList PostgresDialect::setupStatements() const
{
    return {
        QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_collation WHERE collname = 'vespo_ci' "
                       "AND pg_collation_is_visible(oid)) THEN CREATE COLLATION vespo_ci (provider = icu, "
                       "locale = 'und-u-ks-level2', deterministic = false); END IF; END $$")};
}

QString PostgresDialect::tablesQuery() const
{
    return QStringLiteral(
        "SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema() "
        "AND table_type = 'BASE TABLE'");
}

QString PostgresDialect::columnsQuery() const
{
    // The bound name is lowered to match the folded names in the catalog.
    return QStringLiteral(
        "SELECT column_name FROM information_schema.columns WHERE table_schema = current_schema() "
        "AND table_name = LOWER(?) ORDER BY ordinal_position");
}

// Advisory locks are keyed by a number: the name is hashed on the server, so every
// workstation computes the same key.
QString PostgresDialect::transactionLock() const
{
    // Released by the server at commit or rollback.
    return QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(?))");
}

QString PostgresDialect::sessionLock() const
{
    // Held until the unlock or the end of the session. PostgreSQL counts repeated session locks on
    // one key, so each one needs its own unlock.
    return QStringLiteral("SELECT pg_advisory_lock(hashtext(?))");
}

QString PostgresDialect::sessionUnlock() const
{
    return QStringLiteral("SELECT pg_advisory_unlock(hashtext(?))");
}

QString PostgresDialect::selectForShare(const QString& table, const QString& where) const
{
    // FOR SHARE locks the matched rows against change until the transaction ends.
    return QStringLiteral("SELECT 1 FROM ") + table + QStringLiteral(" WHERE ") + where +
           QStringLiteral(" FOR SHARE");
}

QString PostgresDialect::like(const QString& expression) const
{
    // The caller binds the pattern. For example, like("name") gives name COLLATE "und-x-icu" ILIKE
    // ?.
    return expression + QStringLiteral(" COLLATE \"und-x-icu\" ILIKE ?");
}

QString PostgresDialect::columnType(const Column& column) const
{
    switch (column.type) {
    case ColumnType::Text:
        // For example, width 30 gives "VARCHAR(30) COLLATE vespo_ci".
        return QStringLiteral("VARCHAR(%1)").arg(column.width) + pgCollation;
    case ColumnType::Memo:
        return QStringLiteral("VARCHAR(4000)") + pgCollation;
    case ColumnType::Double:
        return QStringLiteral("DOUBLE PRECISION");
    case ColumnType::DateTime:
        return QStringLiteral("TIMESTAMP");
    case ColumnType::Integer:
        return QStringLiteral("INTEGER");
    }
    return {};
}

std::optional<QString> PostgresDialect::alterColumnType(const QString& table, const Column& column) const
{
    // The new type text includes the collation, so a widened text column keeps comparing without
    // case.
    return QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ALTER COLUMN ") + column.name +
           QStringLiteral(" TYPE ") + columnType(column);
}

} // namespace vespo
