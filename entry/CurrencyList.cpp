/*
 * Reads every row of T_DIVISE, sorted by description, into description and code pairs fetched
 * through the aliases Valuta and Cod.
 */
#include "CurrencyList.h"

#include "Database.h"

namespace vespo {

QList<CurrencyList::Currency> CurrencyList::rows() const
{
    QList<Currency> result;
    Query q = m_db.query(QStringLiteral(
        "SELECT T_DIVISE.DES AS Valuta, T_DIVISE.COD AS Cod FROM T_DIVISE ORDER BY T_DIVISE.DES"));
    while (q.next())
        result.append({q.text(QStringLiteral("Valuta")), q.text(QStringLiteral("Cod"))});
    return result;
}

} // namespace vespo
