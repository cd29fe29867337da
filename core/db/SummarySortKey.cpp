#include "SummarySortKey.h"

#include "TextMatch.h"

namespace vespo {

namespace {

const QString general = QStringLiteral("A_DATIGENERALI");
const QString computedColumn = QStringLiteral("SINTESI_ORDINE");

} // namespace

QString SummarySortKey::of(const Dialect& dialect, const QString& summary)
{
    return QStringLiteral("REPLACE(REPLACE(") + TextMatch::plain(dialect, summary) +
           QStringLiteral(", '''', ''), '-', '')");
}

QString SummarySortKey::indexName()
{
    return QStringLiteral("IX_A_DATIGENERALI_SINTESI_ORDINE");
}

QStringList SummarySortKey::createIndex(const Dialect& dialect, bool withComputedColumn)
{
    const QString key = of(dialect, QStringLiteral("INDAGINE_SINTESI"));
    const QString create = QStringLiteral("CREATE INDEX ") + indexName() + QStringLiteral(" ON ") + general;
    switch (dialect.engine()) {
    case Engine::Postgres:
        // PostgreSQL does not take IS NULL on a leading column as fixing it: the index
        // holds the rows to answer only.
        return {create + QStringLiteral(" ((") + key + QStringLiteral(")) WHERE ") +
                dialect.isNull(QStringLiteral("DATA_RISPOSTA"))};
    case Engine::SqlServer: {
        QStringList statements;
        if (withComputedColumn)
            statements << QStringLiteral("ALTER TABLE ") + general + QStringLiteral(" ADD ") +
                              computedColumn + QStringLiteral(" AS ") + key;
        statements << create + QStringLiteral(" (DATA_RISPOSTA, ") + computedColumn + QLatin1Char(')');
        return statements;
    }
    case Engine::Sqlite:
    case Engine::Other:
        break;
    }
    // A search on DATA_RISPOSTA IS NULL reads the next key column in order.
    return {create + QStringLiteral(" (DATA_RISPOSTA, (") + key + QStringLiteral("))")};
}

std::optional<DbError> SummarySortKey::ensure(Database& db)
{
    Query q = db.query(db.dialect().indexQuery(), {indexName(), general});
    if (!q.ok())
        return q.error();
    if (q.next())
        return std::nullopt;
    // A computed column left by an interrupted run is kept.
    const bool withColumn = !db.hasColumn(general, computedColumn);
    for (const QString& sql : createIndex(db.dialect(), withColumn))
        if (auto error = db.exec(sql))
            return error;
    return std::nullopt;
}

} // namespace vespo
