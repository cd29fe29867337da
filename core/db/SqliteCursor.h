#pragma once

#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include "DbError.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vespo {

class SqliteConnection;

// A statement prepared on a SQLite connection's own handle, bound and read through
// the engine's C API: Qt's driver makes a QVariant, a record and a hashed
// placeholder name for every value, which the lists and bulk writes pay for
// thousands of times. The values read and bound, the errors and the row-by-row
// behaviour are those of Qt's SQLite driver, so callers cannot tell the difference.
class SqliteCursor
{
  public:
    SqliteCursor(SqliteConnection& connection, const QString& sql);
    ~SqliteCursor();
    SqliteCursor(const SqliteCursor&) = delete;
    SqliteCursor& operator=(const SqliteCursor&) = delete;

    const std::optional<DbError>& prepareError() const { return m_prepareError; }
    int parameterCount() const;

    // Binds the values (already in their stored form) and steps to the first row.
    std::optional<DbError> exec(const QVariantList& values);
    // The next row; false after the last one, with the error of a failed step.
    bool next(std::optional<DbError>* error);
    void finish();

    bool onRow() const { return m_onRow; }
    QVariant value(int index) const;
    // The text of a column of the current row: Null reads as a null QString.
    QString text(int index) const;
    bool isNull(int index) const;
    // Whether the column of the current row holds text (not Null, not a number).
    bool isText(int index) const;
    int changes() const;

    // How a column of the current row is stored (Null as well past the row's end),
    // and its integer or its UTF-8 text read in place (valid until the next step).
    enum class Storage
    {
        Null,
        Integer,
        Text,
        Other
    };
    Storage storage(int index) const;
    qint64 integer(int index) const;
    QByteArrayView utf8(int index) const;

    int columnCount() const { return m_columnCount; }
    int columnIndex(const QString& name) const;
    QString columnName(int index) const;
    QMetaType columnType(int index) const;

    // The connection is closing: the statement is released and fails every later run.
    void detach();

  private:
    DbError error(const QString& context, int code) const;
    void describeColumns();

    SqliteConnection* m_connection = nullptr;
    sqlite3* m_handle = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    std::optional<DbError> m_prepareError;
    QVariantList m_bound;   // the bound texts are read from here, not copied
    QByteArray m_utf8;      // or from here, in UTF-8
    bool m_pending = false; // exec stepped onto a first row that next() has not given yet
    bool m_onRow = false;
    bool m_atEnd = true;
    int m_columnCount = 0;
    QStringList m_names;
    QHash<QString, int> m_index; // lower-case column name to the first column of that name
};

} // namespace vespo
