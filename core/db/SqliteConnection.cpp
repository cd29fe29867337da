/*
 * When the connection is destroyed, each registered cursor is detached and loses its prepared
 * statement.
 */
#include "SqliteConnection.h"

#include "SqliteCursor.h"

namespace vespo {

SqliteConnection::~SqliteConnection()
{
    const QSet<SqliteCursor*> cursors = std::exchange(m_cursors, {});
    for (SqliteCursor* cursor : cursors)
        cursor->detach();
}

} // namespace vespo
