/*
 * Builds the list of search columns as table and column pairs, names an index after each, and
 * turns each into a case-blind prefix index statement for a dialect. The same columns() list feeds
 * both paths: createStatements() returns every statement, while ensure() runs on a live database
 * and creates only the indexes that the dialect's index query does not find.
 */
#include "SearchIndexes.h"

#include "TextMatch.h"

namespace vespo {

// Eleven pairs in all: three columns of A_DATIGENERALI, then the same four columns on each of
// A_SOGGETTI and B_SOGGETTI.
QList<QPair<QString, QString>> SearchIndexes::columns()
{
    QList<QPair<QString, QString>> all;
    for (const char* column :
         {"PROTOCOLLO_RICHIESTA", "CODICE_STRUTTURA_RICHIEDENTE", "DES_STRUTTURA_RICHIEDENTE"})
        all.append({QStringLiteral("A_DATIGENERALI"), QString::fromLatin1(column)});
    for (const char* table : {"A_SOGGETTI", "B_SOGGETTI"})
        for (const char* column : {"CF", "PIVA", "COGNOME", "DENOMINAZIONEPNF"})
            all.append({QString::fromLatin1(table), QString::fromLatin1(column)});
    return all;
}

QString SearchIndexes::name(const QString& table, const QString& column)
{
    // For example, A_SOGGETTI and CF give IX_A_SOGGETTI_CF_RICERCA. ensure() looks indexes up by
    // this same name, so renaming here makes existing indexes read as missing.
    return QStringLiteral("IX_") + table + QLatin1Char('_') + column + QStringLiteral("_RICERCA");
}

QStringList SearchIndexes::createStatements(const Dialect& dialect)
{
    QStringList statements;
    for (const auto& [table, column] : columns())
        statements << TextMatch::createKeyIndex(dialect, name(table, column), table,
                                                TextMatch::prefixIndexKey(dialect, column));
    return statements;
}

std::optional<DbError> SearchIndexes::ensure(Database& db)
{
    const Dialect& dialect = db.dialect();
    for (const auto& [table, column] : columns()) {
        Query q = db.query(dialect.indexQuery(), {name(table, column), table});
        if (!q.ok())
            return q.error();
        // A row means the index exists, so running at every start creates nothing twice.
        if (q.next())
            continue;
        if (auto error = db.exec(TextMatch::createKeyIndex(dialect, name(table, column), table,
                                                           TextMatch::prefixIndexKey(dialect, column))))
            return error;
    }
    return std::nullopt;
}

} // namespace vespo
