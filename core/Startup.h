#pragma once

#include <functional>
#include <memory>

#include <QDate>
#include <QString>

#include "Database.h"
#include "DebugLog.h"
#include "Dialogs.h"
#include "IniFile.h"
#include "RunSettings.h"

namespace vespo {

// The start-up sequence up to the point where windows are shown: configuration,
// connection, schema upgrades and the run-time settings. Every headless command
// and the graphical program run it first.
class Startup
{
  public:
    // Work that other subsystems do during start-up.
    struct Hooks
    {
        // Asks for the server name in server mode when none is configured; returns it
        // (empty when the user gave none).
        std::function<QString(RunSettings&)> askServerName;
        // Prepares the shared data folder and the hand-off file after the upgrades.
        std::function<void(Database&, const RunSettings&)> afterUpgrades;
        // Refreshes the stored negative answers, without messages.
        std::function<void(Database&)> refreshNegativeAnswers;
    };

    Startup(QString home, Dialogs& dialogs, QDate today, Hooks hooks = {});

    // Runs the steps in order; false when start-up must end (the message has been shown).
    bool run();
    // The steps up to the open connection (configuration, server name, debug log,
    // connection), for work that must reach the database before its upgrades.
    bool connect();

    RunSettings& settings() { return m_settings; }
    const DebugLog& log() const { return m_log; }
    Database* database() { return m_db.get(); }
    std::unique_ptr<Database> takeDatabase() { return std::move(m_db); }

    static Configuration readConfiguration(const IniFile& ini);
    // Why a configuration cannot be used (empty when it can): position 7 of rfq
    // neither 0 nor 1, or the connection-string mode without a connection string.
    static QString configurationProblem(const Configuration& c);
    static QString databaseFile(const QString& home);
    static QString attachmentsFolder(const RunSettings& settings);
    // "PWD=" and similar parts of a connection string, hidden for messages and logs.
    static QString masked(const QString& connectionString)
    {
        return DebugLog::maskPasswords(connectionString);
    }

  private:
    bool fail(const QString& text, const QString& title = programTitle(), Icon icon = Icon::Critical);
    bool openConnection();
    bool openOdbc(const QString& connection);
    bool finish();

    QString m_home;
    Dialogs& m_dialogs;
    QDate m_today;
    Hooks m_hooks;
    RunSettings m_settings;
    DebugLog m_log;
    std::unique_ptr<Database> m_db;
};

} // namespace vespo
