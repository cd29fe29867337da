#pragma once

#include <QSet>

struct sqlite3;

namespace vespo {

class SqliteCursor;

// The engine's own handle of an open SQLite connection, with the statements
// prepared on it: they are released before the connection closes, as Qt's driver
// releases its own, so that the close is never refused for a statement left open.
class SqliteConnection
{
  public:
    explicit SqliteConnection(sqlite3* handle) : m_handle(handle) {}
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    sqlite3* handle() const { return m_handle; }
    void add(SqliteCursor* cursor) { m_cursors.insert(cursor); }
    void remove(SqliteCursor* cursor) { m_cursors.remove(cursor); }

  private:
    sqlite3* m_handle;
    QSet<SqliteCursor*> m_cursors;
};

} // namespace vespo
