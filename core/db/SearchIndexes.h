#pragma once

#include <optional>

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "Database.h"

namespace vespo {

// The indexes the search across requests reads through: the requests' protocol and
// requesting structure, and the fiscal code, VAT number, surname and company name
// of the requested and the answered subjects, each keyed for a prefix look-up
// that ignores case (Dialect::prefixIndexKey).
class SearchIndexes
{
  public:
    // Table and column of each index.
    static QList<QPair<QString, QString>> columns();
    static QString name(const QString& table, const QString& column);
    static QStringList createStatements(const Dialect& dialect);
    // Creates the missing ones; the first error.
    static std::optional<DbError> ensure(Database& db);
};

} // namespace vespo
