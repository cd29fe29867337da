#pragma once

#include <memory>
#include <optional>

#include <QByteArrayView>
#include <QDateTime>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include "DbError.h"

namespace vespo {

class Database;
class SqliteCursor;

// A prepared statement: prepared once, run many times with values bound in order by
// the rules of Database (a QString, even a null one, binds as text; QVariant() binds
// as Null; dates take the engine's stored form). Columns are read by name without
// regard to case. A statement that failed to prepare carries that error and fails
// every run with it. It must not outlive the Database it came from. On SQLite it
// runs on the engine's own handle; copies share one statement, as QSqlQuery's do.
class Statement
{
  public:
    // A statement that was never prepared: every run fails.
    Statement();

    // Prepared, and the last run succeeded.
    bool ok() const { return !m_error; }
    // The prepare's or the last run's error.
    const std::optional<DbError>& error() const { return m_error; }

    // Runs with one value for each "?"; another number of values fails the run.
    bool exec(const QVariantList& params = {});
    // The next row; false after the last one, or on a failed fetch, which error() then holds.
    bool next();
    // Ends the reading of the last run's rows (their locks too); the statement can run again.
    void finish();

    QVariant value(const QString& column) const;
    QVariant value(int index) const;
    bool isNull(const QString& column) const { return value(column).isNull(); }
    // Null reads as empty text.
    QString text(const QString& column) const;
    QString text(int index) const;
    // The index of a result column (found without regard to case), -1 when there is none.
    int indexOf(const QString& column) const;
    // A cell of the current row as the engine holds it, read without a QVariant (the
    // lists read hundreds of thousands): on SQLite its storage and, for text, its
    // UTF-8 bytes in place, valid until the next row. Other engines and other
    // storages give Kind::Other: read value() then.
    struct Cell
    {
        enum class Kind
        {
            Null,
            Integer,
            Text,
            Other
        };
        Kind kind = Kind::Other;
        QByteArrayView utf8{};
        qint64 integer = 0;
    };
    Cell cell(int index) const;
    // A date/time column; Null reads as the zero date.
    QDateTime date(const QString& column) const;
    // Rows a data-changing statement touched in its last run.
    int rowsAffected() const;
    int columnCount() const;
    QString columnName(int index) const;
    // The type the driver reports for a result column.
    QMetaType columnType(int index) const;

  private:
    friend class Database;
    Statement(const Database& db, const QString& sql);
    Statement(const Database& db, DbError error);

    const Database* m_db = nullptr;
    QSqlQuery m_query;                      // every engine but SQLite
    std::shared_ptr<SqliteCursor> m_direct; // SQLite
    QStringList m_placeholders;             // the names given to the statement's "?"
    std::optional<DbError> m_prepareError;
    std::optional<DbError> m_error;
};

// A one-shot statement already run by Database::query().
using Query = Statement;

} // namespace vespo
