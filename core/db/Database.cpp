/*
 * Wraps Qt's named connections: the static openers register a connection under a unique name, open
 * it and pair it with the Dialect of its engine, and the Database owns that name until it is
 * destroyed. After every open, takeHandle runs before configure. Values pass through bindable
 * before they are bound. Nested transactions are counted in m_depth: the outermost uses the
 * driver's transaction, inner ones use savepoints on SQLite and only counting elsewhere, where
 * m_doomed turns the outer commit into a rollback. Transaction wraps one level and rolls it back
 * when it is left uncommitted.
 */
#include "Database.h"

#include <atomic>

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

#include "Schema.h"
#include "SqliteConnection.h"

namespace vespo {

// The engine's text is preferred, and the driver's text is put in front when it adds something.
// For example, driver "Unable to execute statement" with engine "no such table: x" gives "Unable
// to execute statement: no such table: x". Without a native code, the number is the Qt error type,
// for example 2 for a statement error.
DbError toDbError(const QSqlError& error)
{
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.driverText();
    else if (!error.driverText().isEmpty() && !text.contains(error.driverText()))
        text = error.driverText() + QStringLiteral(": ") + text;
    QString number = error.nativeErrorCode();
    if (number.isEmpty())
        number = QString::number(int(error.type()));
    return {number, text};
}

Database::Database(QString connectionName, std::unique_ptr<Dialect> dialect)
    : m_connectionName(std::move(connectionName)), m_dialect(std::move(dialect))
{
}

Database::~Database()
{
    // The engine-handle wrapper goes first, while the connection it points into is still open.
    m_sqlite.reset();
    {
        // The scope ends this local copy before removeDatabase, which Qt warns about while any
        // copy of the connection is alive.
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

std::unique_ptr<Database> Database::openSqlite(const QString& path, DbError* error)
{
    // Each open gets its own Qt connection name, for example "vespo-sqlite-2" for the second one.
    // The atomic keeps names distinct even when opens run on several threads.
    static std::atomic<int> counter{0};
    const QString name = QStringLiteral("vespo-sqlite-%1").arg(++counter);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // Waits up to 10000 ms on a database locked by another connection before the statement
        // reports it busy.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        if (!db.open()) {
            if (error)
                *error = toDbError(db.lastError());
            // The copy is emptied first for the same reason as in the destructor: removeDatabase
            // wants no live copy.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            return nullptr;
        }
    }
    // The constructor is private, so make_unique cannot reach it.
    auto database = std::unique_ptr<Database>(new Database(name, Dialect::create(Engine::Sqlite)));
    database->takeHandle();
    database->configure();
    return database;
}

void Database::takeHandle()
{
    m_sqlite.reset();
    const QSqlDatabase db = handle();
    // A closed connection or one without a driver leaves m_sqlite null.
    if (!db.isOpen() || !db.driver())
        return;
    const QVariant native = db.driver()->handle();
    // The handle is dereferenced only when the driver says it is a sqlite3 pointer. For ODBC
    // connections m_sqlite stays null.
    if (native.isValid() && qstrcmp(native.typeName(), "sqlite3*") == 0)
        if (sqlite3* engine = *static_cast<sqlite3* const*>(native.data()))
            m_sqlite = std::make_unique<SqliteConnection>(engine);
}

void Database::configure() const
{
    // SQLite keeps this setting per connection, so it must be applied after each open and reopen.
    if (engine() == Engine::Sqlite)
        exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
}

bool Database::ping() const
{
    // exec returns an error only on failure, so no error means the server answered.
    return handle().isOpen() && !exec(QStringLiteral("SELECT 1"));
}

std::optional<DbError> Database::reopen()
{
    m_sqlite.reset();
    QSqlDatabase db = handle();
    db.close();
    // The old connection's transactions are gone, so the nesting count starts again from zero.
    m_depth = 0;
    if (!db.open())
        return toDbError(db.lastError());
    takeHandle();
    configure();
    return std::nullopt;
}

std::unique_ptr<Database> Database::openOdbc(const QString& connectString, DbError* error)
{
    return openOdbc(connectString, error, false);
}

std::unique_ptr<Database> Database::openForeignOdbc(const QString& connectString, DbError* error)
{
    return openOdbc(connectString, error, true);
}

std::unique_ptr<Database> Database::openOdbc(const QString& connectString, DbError* error, bool anyEngine)
{
    static std::atomic<int> counter{0};
    const QString name = QStringLiteral("vespo-odbc-%1").arg(++counter);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        // Qt's ODBC driver takes the whole connection string as the database name.
        db.setDatabaseName(connectString);
    }
    auto database = adopt(name, error, anyEngine);
    // On failure, adopt's local copy is already gone, so the name can be removed.
    if (!database)
        QSqlDatabase::removeDatabase(name);
    return database;
}

std::unique_ptr<Database> Database::adopt(const QString& connectionName, DbError* error, bool anyEngine)
{
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    // A connection that is already open is taken as it is.
    if (!db.isOpen() && !db.open()) {
        if (error)
            *error = toDbError(db.lastError());
        return nullptr;
    }
    auto engine = Dialect::engineOf(db);
    // Only foreign reads accept an engine that Qt's driver type does not name.
    if (!engine && anyEngine)
        engine = Engine::Other;
    if (!engine) {
        // There is no engine number, so describe() shows the text alone.
        if (error)
            *error = {QString(), QStringLiteral("Motore di database non supportato")};
        return nullptr;
    }
    return std::unique_ptr<Database>(new Database(connectionName, Dialect::create(*engine)));
}

QVariant Database::bindable(const QVariant& value) const
{
    if (value.isNull())
        return value; // Null, also a value that was read as Null
    switch (value.typeId()) {
    case QMetaType::QString:
        // A null QString would be bound as SQL Null: empty text stays empty text.
        return value.toString().isNull() ? QVariant(QStringLiteral("")) : value;
    case QMetaType::QDateTime:
        return m_dialect->dateParameter(value.toDateTime());
    case QMetaType::QDate:
        // A date becomes midnight of that day before the dialect converts it. On SQLite that
        // yields ISO text, and an invalid date becomes Null.
        return m_dialect->dateParameter(QDateTime(value.toDate(), QTime(0, 0)));
    default:
        return value;
    }
}

Statement Database::prepare(const QString& sql) const
{
    return Statement(*this, sql);
}

Statement Database::prepareInsert(const QString& table, const QStringList& columns) const
{
    // An unknown table or column produces a statement that carries the error, so nothing is sent
    // to the server.
    const Table* t = Schema::find(table);
    if (!t)
        return Statement(*this, DbError{QString(), QStringLiteral("Tabella sconosciuta: ") + table});
    QStringList names;
    if (columns.isEmpty()) {
        names = t->columnNames();
    } else {
        for (const QString& c : columns) {
            const Column* column = t->column(c);
            if (!column)
                return Statement(*this, DbError{QString(), QStringLiteral("Colonna sconosciuta: ") + t->name +
                                                               QLatin1Char('.') + c});
            // The name is taken as the schema spells it, not as the caller passed it.
            names << column->name;
        }
    }
    // One marker per column. For example, columns A and B of T give "INSERT INTO T (A, B) VALUES
    // (?, ?)".
    QStringList marks;
    marks.fill(QStringLiteral("?"), names.size());
    return prepare(QStringLiteral("INSERT INTO ") + t->name + QStringLiteral(" (") +
                   names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                   marks.join(QStringLiteral(", ")) + QLatin1Char(')'));
}

Query Database::query(const QString& sql, const QVariantList& params) const
{
    Statement statement = prepare(sql);
    // A failed prepare or run stays in the returned result as its error.
    statement.exec(params);
    return statement;
}

std::optional<DbError> Database::exec(const QString& sql, const QVariantList& params) const
{
    return query(sql, params).error();
}

std::optional<DbError> Database::exec(const QString& sql, const QVariantList& params, int* rowsAffected) const
{
    Query q = query(sql, params);
    if (rowsAffected)
        *rowsAffected = q.rowsAffected();
    return q.error();
}

// The ODBC catalog functions see every schema the user may read, so a table of
// the same name elsewhere on the server would count; the dialect's catalog queries
// keep to the connection's own schema.
QStringList Database::tableNames() const
{
    // When the dialect has no catalog query, Qt's driver lists the tables, and SQLite's own
    // sqlite_ tables are removed.
    const QString sql = m_dialect->tablesQuery();
    if (sql.isEmpty()) {
        QStringList tables = handle().tables(QSql::Tables);
        tables.removeIf([](const QString& t) { return t.startsWith(QLatin1String("sqlite_")); });
        return tables;
    }
    QStringList tables;
    Query q = query(sql);
    while (q.next())
        tables << q.value(0).toString();
    return tables;
}

bool Database::tableExists(const QString& table) const
{
    // Case is ignored, since PostgreSQL reports names folded to lower case.
    return tableNames().contains(table, Qt::CaseInsensitive);
}

QStringList Database::columnNames(const QString& table) const
{
    QStringList names;
    const QString sql = m_dialect->columnsQuery();
    if (sql.isEmpty()) {
        const QSqlRecord record = handle().record(table);
        for (int i = 0; i < record.count(); ++i)
            names << record.fieldName(i);
        return names;
    }
    // The table name is bound as a parameter; PostgreSQL's query lowers it.
    Query q = query(sql, {table});
    while (q.next())
        names << q.value(0).toString();
    return names;
}

bool Database::hasColumn(const QString& table, const QString& column) const
{
    return columnNames(table).contains(column, Qt::CaseInsensitive);
}

std::optional<DbError> Database::beginTransaction(bool writing)
{
    if (m_depth > 0) {
        // The depth is raised first so that savepoint() names the new level: going from 1 to 2
        // creates "vespo_1".
        ++m_depth;
        // Without savepoints an inner level is only counted; its rollback dooms the outer
        // transaction instead.
        if (!savepoints())
            return std::nullopt;
        if (auto error = exec(QStringLiteral("SAVEPOINT ") + savepoint())) {
            // A failed savepoint leaves the count as it was, so commit and rollback still match
            // the open levels.
            --m_depth;
            return error;
        }
        return std::nullopt;
    }
    const QString begin = m_dialect->beginWriting();
    if (writing && !begin.isEmpty()) {
        if (auto error = exec(begin)) // the driver's commit and rollback end it as usual
            return error;
    } else {
        QSqlDatabase db = handle();
        if (!db.transaction())
            return toDbError(db.lastError());
    }
    m_depth = 1;
    // A new outer transaction starts clean, whatever an earlier one left.
    m_doomed = false;
    return std::nullopt;
}

std::optional<DbError> Database::commit()
{
    if (m_depth > 1) {
        // The name is read before the decrement, so it matches the savepoint this level created:
        // depth 2 releases "vespo_1".
        const QString name = savepoint();
        --m_depth;
        if (!savepoints())
            return std::nullopt;
        return exec(QStringLiteral("RELEASE SAVEPOINT ") + name);
    }
    // The count is cleared before the driver call, so even a failed commit leaves no level open.
    m_depth = 0;
    QSqlDatabase db = handle();
    // An inner level rolled back without a savepoint: the whole transaction is undone and reported
    // as failed.
    if (m_doomed) {
        m_doomed = false;
        db.rollback();
        return DbError{QString(), QStringLiteral("Transazione annullata: una sua parte non è riuscita")};
    }
    if (!db.commit()) {
        // A refused commit (a lock, a constraint checked at the end) can leave the
        // engine's transaction open: undo it, so none of its changes is read or kept later.
        DbError error = toDbError(db.lastError());
        db.rollback();
        return error;
    }
    return std::nullopt;
}

void Database::rollback()
{
    if (m_depth > 1) {
        const QString name = savepoint();
        --m_depth;
        if (!savepoints()) {
            m_doomed = true;
            return;
        }
        // ROLLBACK TO undoes the changes but keeps the savepoint, so RELEASE is needed to remove
        // it.
        exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name);
        exec(QStringLiteral("RELEASE SAVEPOINT ") + name);
        return;
    }
    m_depth = 0;
    m_doomed = false;
    handle().rollback();
}

Transaction::Transaction(Database& db, Kind kind) : m_db(db)
{
    m_error = m_db.beginTransaction(kind == Kind::Writing);
    // Only a begun level is marked open, so the destructor never rolls back a level it did not
    // start.
    m_open = !m_error;
}

Transaction::~Transaction()
{
    if (m_open)
        m_db.rollback();
}

std::optional<DbError> Transaction::commit()
{
    // A second commit, or one after a failed begin, returns the begin error or "not open" and
    // touches no level.
    if (!m_open)
        return m_error ? m_error
                       : std::optional<DbError>(DbError{QString(), QStringLiteral("Transazione non aperta")});
    // The flag is cleared first: a failed Database::commit has already rolled back, so the
    // destructor must not roll back again.
    m_open = false;
    return m_db.commit();
}

} // namespace vespo
