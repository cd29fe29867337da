#pragma once

#include <QDate>
#include <QString>

#include "AttachmentPolicy.h"

namespace vespo {

enum class DbMode
{
    Local,
    ServerDsn,
    ServerConnectionString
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
    QString pdfFolder; // Cartella_PDF: where the reports are saved as PDF (empty: PDF in the program folder)
    QString pc;
    QString pcOdbc, pcUser, pcPassword, pcAna, pcCf, pcPiva;
    QString trustedCertificates; // folder of the certificates that signed files must chain to
    // The certified mailbox; the password is never logged or shown.
    QString pecServer, pecPort, pecUser, pecPassword, pecFolder;
    QString pecCertificates; // the authorities the mail server's certificate is checked against (file)
};

// The settings fixed at start-up and read by the rest of the program; one
// instance for the whole run, handed down to the services. What the user changes
// in the shell during the run is the SessionState.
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
    QString startDate;       // "dd/mm/yyyy"
    AttachmentPolicy policy; // read again when its configuration screen closes
    bool ar4Ran = false;     // the help opens at topic 100 after this upgrade

    bool localMode() const { return mode == DbMode::Local; }

    static QString release() { return QStringLiteral("Release 6.4 - 31 Gennaio 2022"); }
};

} // namespace vespo
