#pragma once

#include <optional>

#include "Database.h"
#include "Schema.h"

namespace vespo {

// Creates the tables of a new database, as the current version defines them or
// (for tests of the upgrade steps) as an earlier version left them.
class SchemaBuilder
{
  public:
    explicit SchemaBuilder(Database& db) : m_db(db) {}

    std::optional<DbError> create(SchemaStage stage = SchemaStage::Current);

  private:
    Database& m_db;
};

} // namespace vespo
