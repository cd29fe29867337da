#pragma once

#include <optional>

#include <QString>

#include "Database.h"
#include "Dialogs.h"
#include "SettingsStore.h"

namespace vespo {

// Brings a database of an earlier version to the current tables and columns: the
// upgrade steps (UpgradeStep::all()) run at every start in their fixed order, each
// deciding itself whether it has anything to do.
class SchemaUpgrader
{
  public:
    struct Outcome
    {
        std::optional<DbError> fatal; // a failure that stops start-up
        bool ar4Ran = false;
    };

    SchemaUpgrader(Database& db, Dialogs& dialogs, bool localMode, QString currencyFile);

    Outcome run();

  private:
    Database& m_db;
    Dialogs& m_dialogs;
    SettingsStore m_settings;
    bool m_localMode;
    QString m_currencyFile;
};

} // namespace vespo
