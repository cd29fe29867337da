/*
 * Takes the dialect's named session lock, with the name bound as the parameter, and releases it on
 * destruction only when taking it succeeded.
 */
#include "DatabaseLock.h"

namespace vespo {

DatabaseLock::DatabaseLock(Database& db, QString name) : m_db(db), m_name(std::move(name))
{
    const QString sql = m_db.dialect().sessionLock();
    if (sql.isEmpty())
        return;
    m_error = m_db.exec(sql, {m_name});
    m_held = !m_error;
}

DatabaseLock::~DatabaseLock()
{
    if (m_held)
        m_db.exec(m_db.dialect().sessionUnlock(), {m_name});
}

} // namespace vespo
