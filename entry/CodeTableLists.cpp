/*
 * Fills the five workspace lists in a fixed order, each from one query over a code table sorted by
 * description. The given log line is written before the query, and the same line with " OK" after
 * the rows are read.
 */
#include "CodeTableLists.h"

#include "Database.h"
#include "DebugLog.h"

namespace vespo {

QStringList CodeTableLists::descriptions(const QString& table, const QString& logLine) const
{
    m_log.write(logLine);
    QStringList result;
    Query q = m_db.query(QStringLiteral("SELECT %1.DES, %1.COD FROM %1 ORDER BY %1.DES").arg(table));
    // The loop ends at the last row; a table without rows gives an empty list.
    while (q.next())
        result << q.text(QStringLiteral("DES"));
    m_log.write(logLine + QStringLiteral(" OK"));
    return result;
}

CodeTableLists::Lists CodeTableLists::load() const
{
    Lists lists;
    lists.accountTypes = descriptions(QStringLiteral("T_TRAP"), QStringLiteral("tabella Tipo Rapporto"));
    lists.branches = descriptions(QStringLiteral("T_RAMO"), QStringLiteral("Ramo Attivita"));
    lists.movementTypes =
        descriptions(QStringLiteral("T_INDAGINI"), QStringLiteral("Tipo Movimento Indagine"));
    lists.linkTypes = descriptions(QStringLiteral("T_TCOL"), QStringLiteral("Tipo Collegamento"));
    lists.states = descriptions(QStringLiteral("T_STATO"), QStringLiteral("Stato"));
    return lists;
}

} // namespace vespo
