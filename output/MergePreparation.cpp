/*
 * Builds the BASE_CSR work table that the merged answers are written from, and reads the stored
 * requests that feed it. requests() looks up each code in A_DATIGENERALI. prepare() groups those
 * requests by trimmed operator code and structure, and names each group's file with fileName(). In
 * one writing transaction it then empties the table and inserts a header row "A" plus one row "B"
 * per member. The authority code and the label both follow revenueAgency(), so a file's name and
 * its TPC column name the same authority.
 */
#include "MergePreparation.h"

namespace vespo {

QString MergePreparation::authorityCode(const QString& structure)
{
    // Only a structure that is three characters long after trimming gives ADE; any other length,
    // empty included, gives GDF.
    return revenueAgency(structure) ? QStringLiteral("ADE") : QStringLiteral("GDF");
}

QString MergePreparation::authorityLabel(const QString& structure)
{
    return revenueAgency(structure) ? QStringLiteral("Ag. Entrate") : QStringLiteral("Guardia di Finanza");
}

QString MergePreparation::fileName(const QString& operatorCode, const QString& structure, const QDate& date)
{
    // The parts are trimmed and joined with hyphens. For example, operator "ABC" and structure "
    // 123 " give "ABC-ADE-123-", then the date as yyyyMMdd, then ".xml". An invalid QDate formats
    // as an empty string, which leaves that part empty.
    return operatorCode.trimmed() + QLatin1Char('-') + authorityCode(structure) + QLatin1Char('-') +
           structure.trimmed() + QLatin1Char('-') + date.toString(QStringLiteral("yyyyMMdd")) +
           QStringLiteral(".xml");
}

QString MergePreparation::nothingMarkedText()
{
    return QStringLiteral("                       Non sono state impostate indagini con il BOLLINO ROSSO "
                          "(negativa). \r \r                   E' possibile selezionare TUTTE le indagini "
                          "premendo il bottone SEL.TUTTE\rOppure selezionare le singole indagini, premere il "
                          "tasto destro del mouse e selezionare 'Imposta come Negativa'  ");
}

MergePreparation::Summary MergePreparation::prepare(const QList<Request>& requests, const QDate& date)
{
    Summary summary;
    struct Group
    {
        Request first;
        QString name;
        QStringList members;
    };
    QList<Group> groups;
    // Requests are matched on trimmed operator and structure, so " ABC" and "ABC" share one file.
    // Groups keep the order of their first request, and members keep the order of the requests,
    // with duplicates included.
    for (const Request& r : requests) {
        const QString cf = r.operatorCode.trimmed();
        const QString csr = r.structure.trimmed();
        auto it = std::find_if(groups.begin(), groups.end(), [&](const Group& g) {
            return g.first.operatorCode.trimmed() == cf && g.first.structure.trimmed() == csr;
        });
        if (it == groups.end()) {
            groups.append({r, fileName(cf, csr, date), {}});
            it = groups.end() - 1;
        }
        it->members << r.code.trimmed();
    }

    // Everything below runs in one writing transaction. Each early return skips commit(), so an
    // emptied or partly refilled table is never committed.
    Transaction transaction(m_db, Transaction::Kind::Writing);
    if ((summary.error = transaction.error()))
        return summary;
    // The table is emptied first, so it only describes the latest preparation.
    if ((summary.error = m_db.exec(QStringLiteral("DELETE FROM BASE_CSR"))))
        return summary;
    const QStringList columns{QStringLiteral("CFENTE"), QStringLiteral("CSR"),   QStringLiteral("CSRD"),
                              QStringLiteral("NUMR"),   QStringLiteral("NOMEF"), QStringLiteral("TPC"),
                              QStringLiteral("TREC"),   QStringLiteral("CUNI")};
    Statement insert = m_db.prepareInsert(QStringLiteral("BASE_CSR"), columns);
    const QVariant none;
    for (const Group& g : std::as_const(groups)) {
        const QString csr = g.first.structure.trimmed();
        // The header row carries the operator, the structure and its description, the member count
        // in NUMR, the file name and the authority label; CUNI stays null.
        if (!insert.exec({g.first.operatorCode.trimmed(), csr, g.first.structureName, int(g.members.size()),
                          g.name, authorityLabel(csr), QStringLiteral("A"), none})) {
            summary.error = insert.error();
            return summary;
        }
        for (const QString& member : g.members)
            if (!insert.exec({none, none, none, none, g.name, none, QStringLiteral("B"), member})) {
                summary.error = insert.error();
                return summary;
            }
        // members grows only after a whole group is written. On an error it therefore counts only
        // the earlier groups, while groups stays zero.
        summary.members += int(g.members.size());
    }
    summary.groups = int(groups.size());
    summary.error = transaction.commit();
    return summary;
}

std::optional<DbError> MergePreparation::requests(const QStringList& codes, QList<Request>* found,
                                                  QStringList* missing) const
{
    // One prepared statement serves every code; found and missing are dereferenced, so both must
    // be non-null.
    Statement q = m_db.prepare(
        QStringLiteral("SELECT CODICE_UNIVOCO, CF_OPERATORE_FINANZIARIO, CODICE_STRUTTURA_RICHIEDENTE, "
                       "DES_STRUTTURA_RICHIEDENTE FROM A_DATIGENERALI WHERE CODICE_UNIVOCO=?"));
    for (const QString& code : codes) {
        if (!q.exec({code}))
            return q.error();
        // Only the first matching row is read. A code with no row goes to missing and the loop
        // goes on.
        if (!q.next()) {
            *missing << code;
            continue;
        }
        found->append({q.text(QStringLiteral("CODICE_UNIVOCO")),
                       q.text(QStringLiteral("CF_OPERATORE_FINANZIARIO")),
                       q.text(QStringLiteral("CODICE_STRUTTURA_RICHIEDENTE")),
                       q.text(QStringLiteral("DES_STRUTTURA_RICHIEDENTE"))});
    }
    return std::nullopt;
}

} // namespace vespo
