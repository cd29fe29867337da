/*
 * Reads the municipality names in alphabetical order, and finds one municipality's postcode and
 * province by a bound name match that ignores case.
 */
#include "MunicipalityDirectory.h"

#include "Database.h"

namespace vespo {

QStringList MunicipalityDirectory::names() const
{
    QStringList result;
    Query q = m_db.query(QStringLiteral("SELECT T_COMUNI.COMUNE FROM T_COMUNI ORDER BY T_COMUNI.COMUNE"));
    while (q.next())
        result << q.value(0).toString();
    return result;
}

std::optional<MunicipalityDirectory::Municipality> MunicipalityDirectory::find(const QString& name) const
{
    if (name.isEmpty())
        return std::nullopt;
    Query q = m_db.query(
        QStringLiteral("SELECT COMUNE, CAP, PRO FROM T_COMUNI WHERE UPPER(COMUNE) = UPPER(?)"), {name});
    // An empty name, a failed query or no match give nothing; of several matches the first row is
    // taken.
    if (!q.ok() || !q.next())
        return std::nullopt;
    return Municipality{q.text(QStringLiteral("COMUNE")), q.text(QStringLiteral("CAP")),
                        q.text(QStringLiteral("PRO"))};
}

} // namespace vespo
