#pragma once

#include <optional>

#include <QString>

#include "Database.h"

namespace vespo {

// A named lock that the workstations sharing a server database take in turn,
// held by the connection until it leaves scope. Schema creation and the upgrade
// steps run under it, so two workstations starting together do not run them twice.
// On the local database it does nothing: one workstation uses it.
class DatabaseLock
{
  public:
    DatabaseLock(Database& db, QString name);
    ~DatabaseLock();
    DatabaseLock(const DatabaseLock&) = delete;
    DatabaseLock& operator=(const DatabaseLock&) = delete;

    const std::optional<DbError>& error() const { return m_error; }

    static QString schemaLock() { return QStringLiteral("VESPOV2 schema"); }

  private:
    Database& m_db;
    QString m_name;
    bool m_held = false;
    std::optional<DbError> m_error;
};

} // namespace vespo
