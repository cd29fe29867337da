#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

#include "Database.h"

namespace vespo {

// Loads a code table from a file of "COD;DES" lines (for the municipalities
// "COMUNE;CAP;PRO"), replacing its rows in one transaction.
class CodeTableLoader
{
  public:
    using Rows = QList<QStringList>;

    // Tables that can be loaded this way.
    static QStringList loadableTables();

    // The rows of the text, or a message naming the first malformed line.
    static std::optional<Rows> parse(const QString& table, const QString& text, QString* error);

    static std::optional<DbError> replace(Database& db, const QString& table, const Rows& rows);
};

} // namespace vespo
