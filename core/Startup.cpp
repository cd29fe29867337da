/*
 * Builds the RunSettings of a run in two phases. connect fills the paths, reads and checks
 * configurazione.ini, settles the server name, opens the debug log and the database. finish then
 * upgrades the schema, sets the attachments folder and start date, runs the one-time refresh and
 * loads the attachment policy. finish uses the m_db and m_log that connect sets, so it must come
 * after a successful connect, as run does. Every failure goes through fail, which shows a dialog
 * and returns false.
 */
#include "Startup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>

#include "Conversions.h"
#include "OdbcString.h"
#include "Platform.h"
#include "SchemaUpgrader.h"
#include "SettingsStore.h"

namespace vespo {

namespace {

// Every key below is read from this one section; IniFile compares section names without case.
const QString section = QStringLiteral("opzioni");

} // namespace

// The home is made absolute once, so every path derived from it into RunSettings is absolute.
Startup::Startup(QString home, Dialogs& dialogs, QDate today, Hooks hooks)
    : m_home(QDir(home).absolutePath()), m_dialogs(dialogs), m_today(today), m_hooks(std::move(hooks))
{
}

QString Startup::databaseFile(const QString& home)
{
    return QDir(home).filePath(QStringLiteral("DataBase/VESPOV2.sqlite"));
}

Configuration Startup::readConfiguration(const IniFile& ini)
{
    Configuration c;
    // Single characters of rfq carry the mode: index 6 is the seventh character, index 11 the
    // twelfth. "ABCDEF1GHIJX" gives rfq7 "1" and rfq12 "X"; a shorter rfq leaves them empty.
    const QString rfq = ini.value(section, QStringLiteral("rfq"));
    c.rfq12 = rfq.mid(11, 1);
    c.rfq7 = rfq.mid(6, 1);
    // Only a first character of 1 turns debug on: "1" and "10" do, while "0" or an empty value do
    // not.
    c.debug = ini.value(section, QStringLiteral("debug"), 1, false) == QLatin1String("1");
    // Cut to 10 characters without trimming, so blanks within that length stay part of the value.
    c.serverUser = ini.value(section, QStringLiteral("Server_Utente"), 10, false);
    c.serverPassword = ini.value(section, QStringLiteral("Server_Password"), 10, false);
    c.serverName = ini.value(section, QStringLiteral("Server_Nome"), 20, false);
    c.pc = ini.value(section, QStringLiteral("PC"), 20, true);
    // The PC keys are read only when PC is set; otherwise they stay empty.
    if (!c.pc.isEmpty()) {
        c.pcOdbc = ini.value(section, QStringLiteral("PCODBC"), 20, true);
        c.pcUser = ini.value(section, QStringLiteral("PCUSER"), 20, true);
        c.pcPassword = ini.value(section, QStringLiteral("PCPWD"), 20, true);
        c.pcAna = ini.value(section, QStringLiteral("PCANA"), 20, true);
        c.pcCf = ini.value(section, QStringLiteral("PCCF"), 20, true);
        c.pcPiva = ini.value(section, QStringLiteral("PCPIVA"), 20, true);
    }
    // Each value falls back on its own: first the configured key, then its default key, then a
    // fixed text. An empty password falls back even when a user was given.
    if (c.serverUser.isEmpty())
        c.serverUser = ini.value(section, QStringLiteral("Server_Utente_Predefinito"), 10, false);
    if (c.serverUser.isEmpty())
        c.serverUser = QStringLiteral("sa");
    if (c.serverPassword.isEmpty())
        c.serverPassword = ini.value(section, QStringLiteral("Server_Password_Predefinita"), 10, false);
    if (c.serverPassword.isEmpty())
        c.serverPassword = QStringLiteral("zq");
    // Read only in this mode and up to 300 characters; every other mode leaves serverConnection
    // empty.
    if (c.rfq7 == QLatin1String("0") && c.rfq12 == QLatin1String("X"))
        c.serverConnection = ini.value(section, QStringLiteral("Server_Conn"), 300, true);
    c.shareRoot = ini.value(section, QStringLiteral("Server_Radice_Condivisioni")).trimmed();
    c.trustedCertificates = ini.value(section, QStringLiteral("Certificati_Fidati")).trimmed();
    c.pecServer = ini.value(section, QStringLiteral("PEC_Server")).trimmed();
    c.pecPort = ini.value(section, QStringLiteral("PEC_Porta")).trimmed();
    c.pecUser = ini.value(section, QStringLiteral("PEC_Utente")).trimmed();
    c.pecPassword = ini.value(section, QStringLiteral("PEC_Password"));
    c.pecFolder = ini.value(section, QStringLiteral("PEC_Cartella")).trimmed();
    c.pecCertificates = ini.value(section, QStringLiteral("PEC_Certificati")).trimmed();
    c.pdfFolder = ini.value(section, QStringLiteral("Cartella_PDF")).trimmed();
    return c;
}

QString Startup::attachmentsFolder(const RunSettings& s)
{
    // Local mode uses ALLEGATI under home with a trailing slash. Server mode with a server name
    // uses the V2ALLEGATI share that the platform resolves under shareRoot. Anything else gives an
    // empty path.
    if (s.config.rfq7 == QLatin1String("1"))
        return QDir(s.home).filePath(QStringLiteral("ALLEGATI")) + QLatin1Char('/');
    const QString server = s.config.serverName.trimmed();
    if (s.config.rfq7 == QLatin1String("0") && !server.isEmpty()) {
        return Platform::native().shareFolder(server, QStringLiteral("V2ALLEGATI"), s.config.shareRoot);
    }
    return QStringLiteral("");
}

QString Startup::configurationProblem(const Configuration& c)
{
    // An rfq shorter than seven characters gives an empty rfq7, which this check refuses.
    if (c.rfq7 != QLatin1String("0") && c.rfq7 != QLatin1String("1"))
        return QStringLiteral("Configurazione non valida: il carattere 7 della chiave rfq (sezione opzioni) "
                              "deve essere 1 (database locale) oppure 0 (database su server).");
    // The driver's own message for an empty string names no setting.
    if (c.rfq7 == QLatin1String("0") && c.rfq12 == QLatin1String("X") && c.serverConnection.isEmpty())
        return QStringLiteral("Configurazione non valida: la chiave Server_Conn (sezione opzioni) è vuota; "
                              "con il carattere 12 della chiave rfq uguale a X deve contenere la stringa "
                              "di connessione al database sul server.");
    // An empty text means the configuration can be used; both connect and Installer rely on this.
    return {};
}

bool Startup::fail(const QString& text, const QString& title, Icon icon)
{
    m_dialogs.message(text, title, icon);
    return false;
}

bool Startup::run()
{
    // finish runs only when connect succeeded.
    return connect() && finish();
}

bool Startup::connect()
{
    RunSettings& s = m_settings;
    // 1-2. Release text and paths.
    s.releaseText = RunSettings::release();
    s.home = m_home;
    s.databasePath = databaseFile(m_home);
    s.helpPath = QDir(m_home).filePath(QStringLiteral("help/html/index.html"));
    s.configPath = QDir(m_home).filePath(QStringLiteral("configurazione.ini"));

    // 3-4. Configuration keys and their defaults.
    const IniFile ini(s.configPath);
    // exists() is false only for a missing file. An unreadable or oversized one exists and is
    // reported next with IniFile's reason.
    if (!ini.exists())
        return fail(QStringLiteral("File di configurazione non trovato: ") +
                    QDir::toNativeSeparators(s.configPath) +
                    QStringLiteral("\rPer creare una nuova installazione: vespo --home CARTELLA init"));
    if (!ini.error().isEmpty())
        return fail(QStringLiteral("Impossibile leggere il file di configurazione ") +
                    QDir::toNativeSeparators(s.configPath) + QStringLiteral(": ") + ini.error());
    s.config = readConfiguration(ini);
    if (const QString problem = configurationProblem(s.config); !problem.isEmpty())
        return fail(problem);

    // 5. Server mode needs the server that holds the attachments.
    if (s.config.rfq7 == QLatin1String("0") && s.config.serverName.trimmed().isEmpty()) {
        // The hook may ask the user for the name. Without a hook, or with a blank answer, start-up
        // stops with the share message.
        if (m_hooks.askServerName)
            s.config.serverName = m_hooks.askServerName(s);
        if (s.config.serverName.trimmed().isEmpty())
            return fail(
                QStringLiteral("Creare una directory SUL SERVER con il nome VESPOV2_ALLEGATI e renderla "
                               "condivsa con il nome V2ALLEGATI"),
                QStringLiteral("Nome del Server non corretto o NON TROVATA Directory condivisa"));
    }

    // 6. Debug log.
    m_log = DebugLog(QDir(m_home).filePath(QStringLiteral("DebugList.txt")), s.config.debug);
    m_log.reset();

    // 7. The shared connection.
    return openConnection();
}

bool Startup::finish()
{
    RunSettings& s = m_settings;
    // 8-9. Corrected dates and the attachments folder.
    s.correctedDates = QFileInfo::exists(QDir(m_home).filePath(QStringLiteral("DataCorretta.txt")));
    m_log.write(QStringLiteral(" Imposta dir"));
    s.attachmentsFolder = attachmentsFolder(s);

    // 10. Schema upgrades.
    SchemaUpgrader upgrader(*m_db, m_dialogs, s.localMode(),
                            QDir(m_home).filePath(QStringLiteral("NEW_DIV.CSV")));
    // A fatal outcome stops start-up; otherwise ar4Ran is kept so that later code can act on it.
    const auto outcome = upgrader.run();
    if (outcome.fatal)
        return fail(QStringLiteral("Errore nell'aggiornamento del database: ") + outcome.fatal->describe());
    s.ar4Ran = outcome.ar4Ran;

    // 11. Shared data folder and hand-off file.
    if (m_hooks.afterUpgrades)
        m_hooks.afterUpgrades(*m_db, s);

    // 12. Start-up date.
    QString day = QString::number(m_today.day());
    QString month = QString::number(m_today.month());
    // zeroPad brings day 5 and month 3 to "05/03/", followed by the full year.
    s.startDate = conv::zeroPad(day, 2) + QLatin1Char('/') + conv::zeroPad(month, 2) + QLatin1Char('/') +
                  QString::number(m_today.year());

    // 13. The refresh of negative answers, once per installation.
    const QString marker = QDir(m_home).filePath(QStringLiteral("Faggrn.txt"));
    // The marker is written after the hook, and also when no hook is given, so either way the
    // refresh is treated as done for this home. If the marker cannot be written, the refresh runs
    // again next start.
    if (!QFileInfo::exists(marker)) {
        if (m_hooks.refreshNegativeAnswers)
            m_hooks.refreshNegativeAnswers(*m_db);
        QFile file(marker);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(" \r\n");
    }

    // 18. Attachment policy (the policy screen opens on a first run).
    SettingsStore store(*m_db);
    s.policy = AttachmentPolicy::load(store);
    return true;
}

bool Startup::openConnection()
{
    RunSettings& s = m_settings;
    // The existence check comes first, so a missing database is reported with how to create one
    // rather than passed to openSqlite.
    if (s.config.rfq7 == QLatin1String("1")) {
        m_log.write(QStringLiteral(" Apertura connessione adodb Access"));
        if (!QFileInfo::exists(s.databasePath))
            return fail(QStringLiteral("Database non trovato: ") + QDir::toNativeSeparators(s.databasePath) +
                        QStringLiteral("\rPer creare una nuova installazione: vespo --home CARTELLA init"));
        DbError error;
        m_db = Database::openSqlite(s.databasePath, &error);
        if (!m_db)
            return fail(QStringLiteral("Errore di connessione al database: ") + error.describe());
        s.mode = DbMode::Local;
        s.connectionString = QStringLiteral("Driver=SQLite3;Database=") + s.databasePath;
        m_log.write(QStringLiteral(" ok Apertura connessione adodb Access"));
        s.modeText = QStringLiteral("Versione 2.0 - Monoutente");
        return true;
    }
    // Any rfq12 other than X uses the fixed data source VESPOV2 with the configured user and
    // password.
    if (s.config.rfq12 != QLatin1String("X")) {
        m_log.write(QStringLiteral(" Apertura connessione adodb client/server"));
        s.mode = DbMode::ServerDsn;
        // connectionString keeps the configured form; the string actually opened comes from
        // dataSource, with braces where a value needs them.
        s.connectionString = QStringLiteral("dsn=VESPOV2; UID=") + s.config.serverUser +
                             QStringLiteral("; PWD=") + s.config.serverPassword;
        const QString odbc =
            OdbcString::dataSource(QStringLiteral("VESPOV2"), s.config.serverUser, s.config.serverPassword);
        if (!openOdbc(odbc))
            return false;
        m_log.write(QStringLiteral(" Ok connessione adodb client/server"));
        s.modeText = QStringLiteral("Versione 2.0 - Server/Client");
        return true;
    }
    // With rfq12 X, the configured Server_Conn is opened after adapted drops any leading "dsn=".
    s.mode = DbMode::ServerConnectionString;
    s.connectionString = s.config.serverConnection;
    if (!openOdbc(OdbcString::adapted(s.connectionString)))
        return false;
    m_log.write(QStringLiteral(" Ok connessione adodb client/server extconn ") + s.connectionString);
    s.modeText = QStringLiteral("Versione 2.0 - Client/Server ExtConn");
    return true;
}

bool Startup::openOdbc(const QString& connection)
{
    DbError error;
    m_db = Database::openOdbc(connection, &error);
    if (!m_db) {
        // The driver's text may repeat the connection string: never show a password.
        return fail(QStringLiteral("Errore di connessione al database: ") + masked(error.describe()));
    }
    return true;
}

} // namespace vespo
