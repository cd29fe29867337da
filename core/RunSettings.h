#pragma once

#include <QDate>
#include <QString>

namespace vespo {

enum class DbMode
{
    Local,
    ServerDsn,
    ServerConnectionString
};
enum class RequestState
{
    ToAnswer,
    Answered,
    Closed
};

// How a file is attached to its request: "S" always, "C" ask, "M" never.
struct AttachmentPolicy
{
    QString onLoad = QStringLiteral("C");     // OP1: loading new requests
    QString onResponse = QStringLiteral("C"); // OP2: writing responses
    QString onReceipt = QStringLiteral("C");  // OP3: loading diagnostic receipts
};

struct ListState
{
    RequestState current = RequestState::ToAnswer;
    int rowLimit = 200;
    QString operatorCode; // financial operator filter, empty for all
    QString operatorName;

    static constexpr int shortLimit = 200;
    static constexpr int fullLimit = 9999999;
};

// Configuration keys of "configurazione.ini", cut and trimmed as they are read.
struct Configuration
{
    QString rfq7;  // database mode character
    QString rfq12; // "X" connection string, "A" distributor's mark
    bool debug = false;
    QString serverUser;
    QString serverPassword;
    QString serverName;
    QString serverConnection;
    QString shareRoot; // where the servers' shares are mounted (Linux)
    QString pc;
    QString pcOdbc, pcUser, pcPassword, pcAna, pcCf, pcPiva;
};

// The settings fixed at start-up and read by the rest of the program; one
// instance for the whole run, handed down to the services.
struct RunSettings
{
    QString home;         // program folder
    QString databasePath; // local database file
    QString helpPath;
    QString configPath;
    Configuration config;
    DbMode mode = DbMode::Local;
    QString connectionString; // as opened; may hold a password, never logged unmasked
    QString modeText;
    QString releaseText;
    bool correctedDates = false;
    QString attachmentsFolder;
    QString startDate; // "dd/mm/yyyy"
    AttachmentPolicy policy;
    bool policyFirstRun = false; // no stored policy yet: the policy screen opens
    bool ar4Ran = false;         // the help opens at topic 100 after this upgrade
    ListState list;

    bool localMode() const { return mode == DbMode::Local; }

    static QString release() { return QStringLiteral("Release 6.4 - 31 Gennaio 2022"); }
};

} // namespace vespo
