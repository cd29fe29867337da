#pragma once

#include <optional>

#include <QString>

#include "Database.h"

namespace vespo {

// Text settings under a type and a code in TAB_EXTRA: upgrade flags, attachment
// policy, financial operators and the other small values the program keeps.
class SettingsStore
{
  public:
    explicit SettingsStore(Database& db) : m_db(db) {}

    // The value of the first matching row; Null and a missing row read as empty text.
    QString read(const QString& type, const QString& code) const;
    // Overwrites an existing setting or creates it.
    std::optional<DbError> write(const QString& type, const QString& code, const QString& value);

    bool isComplete(const QString& flag) const { return read(cfg(), flag) == completed(); }
    std::optional<DbError> markComplete(const QString& flag) { return write(cfg(), flag, completed()); }

    static QString cfg() { return QStringLiteral("CFG"); }
    static QString completed() { return QStringLiteral("completo"); }

  private:
    Database& m_db;
};

} // namespace vespo
