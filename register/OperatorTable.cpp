/*
 * Lists, validates, stores and deletes the operator rows of TAB_EXTRA whose TIPO is "CDF"; storing
 * goes through SettingsStore.
 */
#include "OperatorTable.h"

#include "SettingsStore.h"

namespace vespo {

QString OperatorTable::listQuery() const
{
    const Dialect& d = m_db.dialect();
    // The aliases contain spaces, so the dialect quotes them.
    return QStringLiteral("SELECT COD AS ") + d.quoteIdentifier(QStringLiteral("Codice Fiscale")) +
           QStringLiteral(", DES AS ") + d.quoteIdentifier(QStringLiteral("Ragione Sociale")) +
           QStringLiteral(" FROM TAB_EXTRA WHERE TIPO=? ORDER BY TAB_EXTRA.DES");
}

std::optional<OperatorTable::Invalid> OperatorTable::check(const QString& code, const QString& name)
{
    if (code.trimmed().isEmpty())
        return Invalid::MissingCode;
    if (name.trimmed().isEmpty())
        return Invalid::MissingName;
    return std::nullopt;
}

std::optional<DbError> OperatorTable::save(QString& code, QString& name)
{
    // Normalised in place so the caller sees what was stored: " acme spa " becomes "ACME SPA".
    code = code.trimmed().toUpper();
    name = name.trimmed().toUpper();
    return SettingsStore(m_db).write(type(), code, name);
}

std::optional<DbError> OperatorTable::remove(const QString& code)
{
    // Only the row of this type is removed; the same code under another TIPO stays.
    return m_db.exec(QStringLiteral("DELETE FROM TAB_EXTRA WHERE TIPO=? AND COD=?"), {type(), code});
}

} // namespace vespo
