/*
 * Creates the schema of a chosen stage in one transaction: the dialect's setup statements first,
 * then each table that existed by then with its columns as of that stage, and indexes only for the
 * current stage.
 */
#include "SchemaBuilder.h"

#include "SearchIndexes.h"
#include "SummarySortKey.h"

namespace vespo {

std::optional<DbError> SchemaBuilder::create(SchemaStage stage)
{
    Transaction transaction(m_db);
    if (transaction.error())
        return transaction.error();
    for (const QString& sql : m_db.dialect().setupStatements())
        if (auto error = m_db.exec(sql))
            return error;
    for (const Table& table : Schema::tables()) {
        if (table.since > stage)
            continue;
        const QList<Column> columns = table.columnsUpTo(stage);
        if (auto error = m_db.exec(m_db.dialect().createTable(table.name, columns)))
            return error;
        // Databases of earlier stages are built without any index.
        if (stage != SchemaStage::Current)
            continue;
        for (const QStringList& index : table.indexes)
            if (auto error = m_db.exec(m_db.dialect().createIndex(table.name, index)))
                return error;
    }
    if (stage == SchemaStage::Current)
        for (const QString& sql :
             SummarySortKey::createIndex(m_db.dialect()) + SearchIndexes::createStatements(m_db.dialect()))
            if (auto error = m_db.exec(sql))
                return error;
    // Any failure above returns before this commit, so it leaves the transaction uncommitted.
    return transaction.commit();
}

} // namespace vespo
