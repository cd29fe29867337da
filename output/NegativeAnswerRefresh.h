#pragma once

#include <optional>

#include "Database.h"

namespace vespo {

// Rewrites the answer date, its sortable form and the receipt outcome of every
// request: an answered request with neither accounts nor off-account
// transactions gets its " (Negativa)" mark, DTRIS follows DATA_RISPOSTA, a
// blank answer date becomes Null and no outcome stays Null.
class NegativeAnswerRefresh
{
  public:
    explicit NegativeAnswerRefresh(Database& db) : m_db(db) {}

    // The number of rows changed, or the database error (nothing is changed then).
    std::optional<DbError> run(int* changed = nullptr);

    static QString message() { return QStringLiteral("Indagini con risposta NEGATIVA aggiornate."); }

  private:
    Database& m_db;
};

} // namespace vespo
