/*
 * Keeps one text value per TIPO and COD pair in TAB_EXTRA. A write counts the matching rows first,
 * then updates them or inserts one.
 */
#include "SettingsStore.h"

namespace vespo {

QString SettingsStore::read(const QString& type, const QString& code) const
{
    Query q = m_db.query(QStringLiteral("SELECT DES FROM TAB_EXTRA WHERE TIPO=? AND COD=?"), {type, code});
    if (q.ok() && q.next())
        return q.text(QStringLiteral("DES"));
    // A failed query and a missing row both give empty text, so callers cannot tell them apart.
    return QStringLiteral("");
}

std::optional<DbError> SettingsStore::write(const QString& type, const QString& code, const QString& value)
{
    Query q =
        m_db.query(QStringLiteral("SELECT COUNT(*) FROM TAB_EXTRA WHERE TIPO=? AND COD=?"), {type, code});
    if (!q.ok())
        return q.error();
    // The UPDATE changes every matching row, so duplicate rows end with one value.
    const bool exists = q.next() && q.value(0).toInt() > 0;
    if (exists)
        return m_db.exec(QStringLiteral("UPDATE TAB_EXTRA SET DES=? WHERE TIPO=? AND COD=?"),
                         {value, type, code});
    return m_db.exec(QStringLiteral("INSERT INTO TAB_EXTRA (TIPO, COD, DES) VALUES (?, ?, ?)"),
                     {type, code, value});
}

} // namespace vespo
