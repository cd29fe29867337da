#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "Database.h"

namespace vespo {

// The order of the list of requests to answer: by summary, apostrophes and hyphens
// left out, so D'AMICO follows DAMIANI and DELL'ACQUA stands beside DELLA on every
// engine. The list's ORDER BY and the index that serves it are written from the same
// expression, so the engine reads the list in index order instead of sorting it.
class SummarySortKey
{
  public:
    // The key of a summary (a column or an alias) as the list orders it.
    static QString of(const Dialect& dialect, const QString& summary);

    static QString indexName();
    // The statements that create the index: SQLite and PostgreSQL index the
    // expression itself; SQL Server indexes a computed column of the same
    // expression, which its optimizer matches to the ORDER BY.
    static QStringList createIndex(const Dialect& dialect, bool withComputedColumn = true);
    // Creates the index when it is missing; an error when it could not.
    static std::optional<DbError> ensure(Database& db);
};

} // namespace vespo
