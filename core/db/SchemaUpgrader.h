#pragma once

#include <optional>

#include <QString>

#include "Database.h"
#include "Dialogs.h"
#include "SettingsStore.h"

namespace vespo {

// The upgrade steps that bring a database of an earlier version to the current
// tables and columns, run at every start in a fixed order. Steps that must run
// once are guarded by "CFG" flags in the settings store.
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

    // The steps one by one, in their order.
    std::optional<DbError> createSettingsStore();
    std::optional<DbError> addReceiptColumns();
    void maintainLinkCodes();
    void runAr4();
    void reloadCurrencies();
    void maintainAccountTypeCodes();
    void widenTransactionNumbers();

  private:
    std::optional<DbError> addMissingColumns(const QString& table, const QStringList& columns);
    std::optional<DbError> fillReceiptColumns();
    void reportStepError(const QString& step, const QString& number, const QString& text);

    Database& m_db;
    Dialogs& m_dialogs;
    SettingsStore m_settings;
    bool m_localMode;
    QString m_currencyFile;
};

} // namespace vespo
