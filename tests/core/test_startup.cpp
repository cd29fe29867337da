/*
 * Drives Startup end to end over a prepared TestHome and a ScriptedDialogs that records each
 * message instead of showing it. Each test writes configurazione.ini, may edit the database or add
 * marker files, and runs Startup once or twice. It then checks the return value, the recorded
 * dialogs, the resulting RunSettings and the files left in the home folder. A failed run is
 * expected to show exactly one dialog, and several successful runs check that none was shown.
 * Tests tied to local or server mode skip themselves according to what TestHome reports.
 */
#include <QtTest>

#include "Bootstrap.h"
#include "ScriptedDialogs.h"
#include "SettingsStore.h"
#include "SharedDataFolder.h"
#include "Startup.h"
#include "TestHome.h"

using namespace vespo;

namespace {

// Returns an empty string for a file that cannot be opened, so checks on an absent log still pass.
QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    // Runs before every test function, so the backend requirement applies to all of them.
    void init() { VESPO_REQUIRE_BACKEND(); }
    void refusals_data();
    void refusals();
    void connectionErrorsHidePasswords_data();
    void connectionErrorsHidePasswords();
    void localRun();
    void serverRun_data();
    void serverRun();
    void debugLogFollowsTheSteps();
    void flagsFromMarkerFiles();
    void attachmentPolicy_data();
    void attachmentPolicy();
    void refreshOfNegativeAnswersRunsOnce();
    void brokenDatabaseStopsStartup();
};

void TestStartup::refusals_data()
{
    QTest::addColumn<QString>("config"); // empty: no configuration file
    QTest::addColumn<bool>("database");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    // With no configuration file the program title is the dialog title; only the blank server name
    // below gets a title of its own.
    QTest::newRow("no configuration")
        << QString() << true << "File di configurazione non trovato" << programTitle();
    // The seventh character of rfq here is 2, and the message names that position.
    QTest::newRow("position 7 neither 0 nor 1")
        << "rfq=VESPO02000000\n"
        << true << "Configurazione non valida: il carattere 7" << programTitle();
    // A configuration without an rfq key is refused with the general message.
    QTest::newRow("rfq missing") << "debug=1\n" << true << "Configurazione non valida" << programTitle();
    // Character 12 of rfq is X, as in the other rows that supply Server_Conn. A value of only
    // spaces counts as empty.
    QTest::newRow("connection string empty")
        << "rfq=VESPO000000X0\nServer_Nome=srv\nServer_Conn=   \n"
        << true << "Configurazione non valida: la chiave Server_Conn" << programTitle();
    // A server name of only spaces gives the shared-folder message, which asks for a
    // VESPOV2_ALLEGATI directory shared as V2ALLEGATI.
    QTest::newRow("server without server name")
        << "rfq=VESPO00000000\nServer_Nome=   \n"
        << true
        << "Creare una directory SUL SERVER con il nome VESPOV2_ALLEGATI e renderla condivsa con il nome "
           "V2ALLEGATI"
        << "Nome del Server non corretto o NON TROVATA Directory condivisa";
    // Character 7 is 1, as in localRun's local mode, and the database file is removed before the
    // run.
    QTest::newRow("no database") << "rfq=VESPO01000000\n"
                                 << false << "Database non trovato: " << programTitle();
}

void TestStartup::refusals()
{
    QFETCH(QString, config);
    QFETCH(bool, database);
    QFETCH(QString, message);
    QFETCH(QString, title);
    test::TestHome home;
    QVERIFY(home.install());
    // An empty config means the installed file is removed rather than replaced by an empty one.
    if (config.isEmpty())
        QFile::remove(home.file(QStringLiteral("configurazione.ini")));
    else
        home.writeConfig(config);
    if (!database)
        QFile::remove(Startup::databaseFile(home.path()));
    test::ScriptedDialogs dialogs;
    Startup startup(home.path(), dialogs, test::TestHome::today());
    QVERIFY(!startup.run());
    // Each refusal shows exactly one dialog, always with the critical icon.
    QCOMPARE(dialogs.shown.size(), 1);
    QVERIFY2(dialogs.last().text.startsWith(message), qPrintable(dialogs.last().text));
    QCOMPARE(dialogs.last().title, title);
    QCOMPARE(dialogs.last().icon, Icon::Critical);
}

void TestStartup::connectionErrorsHidePasswords_data()
{
    QTest::addColumn<QString>("config");
    QTest::newRow("connection string")
        << "rfq=VESPO000000X0\ndebug=1\nServer_Nome=srv\n"
           "Server_Conn=DRIVER={Nessun Driver};SERVER=127.0.0.1;UID=u;PWD=segreto99\n";
    // The data-source row carries the password in its own key instead.
    QTest::newRow("data source") << "rfq=VESPO00000000\ndebug=1\nServer_Nome=srv\nServer_Utente=nessuno\n"
                                    "Server_Password=segreto99\n";
}

void TestStartup::connectionErrorsHidePasswords()
{
    QFETCH(QString, config);
    test::TestHome home;
    QVERIFY(home.install());
    home.writeConfig(config);
    test::ScriptedDialogs dialogs;
    Startup startup(home.path(), dialogs, test::TestHome::today());
    QVERIFY(!startup.run());
    QCOMPARE(dialogs.shown.size(), 1);
    QVERIFY(dialogs.last().text.startsWith(QLatin1String("Errore di connessione al database: ")));
    // The password must appear neither in the dialog text nor in DebugList.txt, which debug=1
    // turns on.
    QVERIFY2(!dialogs.last().text.contains(QLatin1String("segreto99")), qPrintable(dialogs.last().text));
    QVERIFY(!readAll(home.file(QStringLiteral("DebugList.txt"))).contains(QLatin1String("segreto99")));
}

void TestStartup::localRun()
{
    if (test::TestHome::onServer())
        QSKIP("local mode only");
    test::TestHome home;
    QVERIFY(home.install());
    // Character 7 of rfq is 1, giving the local mode checked below. Character 12, A, is kept as
    // rfq12.
    home.writeConfig(QStringLiteral("rfq=abcdef1xxxxA\n"));
    test::ScriptedDialogs dialogs;
    // A fixed date makes startDate predictable: 7 March 2026 gives 07/03/2026, day first.
    Startup startup(home.path(), dialogs, QDate(2026, 3, 7));
    QVERIFY(startup.run());
    QCOMPARE(dialogs.texts(), QStringList());
    const RunSettings& s = startup.settings();
    QCOMPARE(s.mode, DbMode::Local);
    QCOMPARE(s.modeText, QString("Versione 2.0 - Monoutente"));
    QCOMPARE(s.releaseText, QString("Release 6.4 - 31 Gennaio 2022"));
    QCOMPARE(s.startDate, QString("07/03/2026"));
    // The attachments folder lies in the home folder and ends with a slash.
    QCOMPARE(s.attachmentsFolder, home.file(QStringLiteral("ALLEGATI")) + QLatin1Char('/'));
    QCOMPARE(s.config.rfq12, QString("A"));
    QVERIFY(s.connectionString.contains(Startup::databaseFile(home.path())));
    // Without debug=1 no log file is written.
    QVERIFY(!QFile::exists(home.file(QStringLiteral("DebugList.txt"))));
}

void TestStartup::serverRun_data()
{
    QTest::addColumn<QString>("root"); // Server_Radice_Condivisioni
    QTest::addColumn<QString>("attachments");
    // With no root the shares are looked for under /mnt. Either way the path continues with the
    // server name, then V2ALLEGATI and a slash.
    QTest::newRow("default root") << QString() << "/mnt/SRVTEST/V2ALLEGATI/";
    QTest::newRow("own root") << "/srv/condivisioni"
                              << "/srv/condivisioni/SRVTEST/V2ALLEGATI/";
}

void TestStartup::serverRun()
{
    QFETCH(QString, root);
    QFETCH(QString, attachments);
    if (!test::TestHome::onServer())
        QSKIP("server mode only");
    test::TestHome home;
    QVERIFY(home.install());
    home.writeConfig(home.connectionKeys() + QStringLiteral("Server_Radice_Condivisioni=") + root +
                     QLatin1Char('\n'));
    test::ScriptedDialogs dialogs;
    Startup startup(home.path(), dialogs, test::TestHome::today());
    QVERIFY(startup.run());
    QCOMPARE(dialogs.texts(), QStringList());
    const RunSettings& s = startup.settings();
    QCOMPARE(s.attachmentsFolder, attachments);
    QCOMPARE(startup.database()->engine(), Engine::Postgres);
    // The data-source backend builds its own connection string from user and password. The other
    // backend takes the Server_Conn value unchanged, checked by finding it as a whole line of the
    // keys.
    if (test::TestHome::backend() == test::Backend::PostgresDsn) {
        QCOMPARE(s.mode, DbMode::ServerDsn);
        QCOMPARE(s.modeText, QString("Versione 2.0 - Server/Client"));
        QCOMPARE(s.connectionString,
                 QStringLiteral("dsn=VESPOV2; UID=%1; PWD=%2").arg(home.serverUser(), home.serverPassword()));
    } else {
        QCOMPARE(s.mode, DbMode::ServerConnectionString);
        QCOMPARE(s.modeText, QString("Versione 2.0 - Client/Server ExtConn"));
        QVERIFY(home.connectionKeys().contains(QLatin1String("Server_Conn=") + s.connectionString +
                                               QLatin1Char('\n')));
    }
}

void TestStartup::debugLogFollowsTheSteps()
{
    test::TestHome home;
    QVERIFY(home.install());
    // The old content must disappear: the expected log below starts with the new run's lines.
    home.writeFile(QStringLiteral("DebugList.txt"), "old content\r\n");
    home.writeConfig(home.connectionKeys() + QStringLiteral("debug=1\n"));
    test::ScriptedDialogs dialogs;
    Startup startup(home.path(), dialogs, test::TestHome::today());
    QVERIFY(startup.run());
    // Each line starts with a space and ends with CR LF. The opening lines depend on the backend,
    // and every run ends with the Imposta dir step.
    QString expected;
    switch (test::TestHome::backend()) {
    case test::Backend::Sqlite:
        expected =
            QStringLiteral(" Apertura connessione adodb Access\r\n ok Apertura connessione adodb Access\r\n");
        break;
    case test::Backend::PostgresDsn:
        expected = QStringLiteral(
            " Apertura connessione adodb client/server\r\n Ok connessione adodb client/server\r\n");
        break;
    case test::Backend::PostgresConnectionString:
        // The connection string is logged, its password masked.
        expected = QStringLiteral(" Ok connessione adodb client/server extconn ") +
                   QString(startup.settings().connectionString)
                       .replace(home.serverPassword(), QStringLiteral("***")) +
                   QStringLiteral("\r\n");
        break;
    }
    const QString log = readAll(home.file(QStringLiteral("DebugList.txt")));
    QCOMPARE(log, expected + QStringLiteral(" Imposta dir\r\n"));
    // The second part lets the check pass when the backend has no password, since every string
    // contains the empty one.
    QVERIFY(!log.contains(home.serverPassword()) || home.serverPassword().isEmpty());
}

void TestStartup::flagsFromMarkerFiles()
{
    test::TestHome home;
    QVERIFY(home.install());
    test::ScriptedDialogs dialogs;
    {
        Startup startup(home.path(), dialogs, test::TestHome::today());
        QVERIFY(startup.run());
        // Without DataCorretta.txt, correctedDates stays false.
        QVERIFY(!startup.settings().correctedDates);
    }
    // An empty marker file is enough to turn the flag on at the next run.
    home.writeFile(QStringLiteral("DataCorretta.txt"), "");
    Startup startup(home.path(), dialogs, test::TestHome::today());
    QVERIFY(startup.run());
    QVERIFY(startup.settings().correctedDates);
}

void TestStartup::attachmentPolicy_data()
{
    QTest::addColumn<QStringList>("stored"); // OP1, OP2, OP3; empty list: nothing stored
    QTest::addColumn<bool>("firstRun");
    QTest::addColumn<QStringList>("policy");
    // With nothing stored, every operation is Ask and the policy reports a first run.
    QTest::newRow("first run") << QStringList() << true << QStringList({"C", "C", "C"});
    // An empty stored value falls back to Ask, shown as C.
    QTest::newRow("stored") << QStringList({"S", "", "M"}) << false << QStringList({"S", "C", "M"});
    // A letter the program never writes attaches nothing.
    QTest::newRow("unknown letter") << QStringList({"X", "C", ""}) << false << QStringList({"M", "C", "C"});
}

void TestStartup::attachmentPolicy()
{
    QFETCH(QStringList, stored);
    QFETCH(bool, firstRun);
    QFETCH(QStringList, policy);
    test::TestHome home;
    QVERIFY(home.install());
    if (!stored.isEmpty()) {
        auto db = home.open();
        SettingsStore store(*db);
        // Values go to the CFA section under the keys OP1 to OP3; write returns an empty error on
        // success.
        for (int i = 0; i < 3; ++i)
            QVERIFY(!store.write(QStringLiteral("CFA"), QStringLiteral("OP%1").arg(i + 1), stored[i]));
    }
    test::ScriptedDialogs dialogs;
    Startup startup(home.path(), dialogs, test::TestHome::today());
    QVERIFY(startup.run());
    const AttachmentPolicy& p = startup.settings().policy;
    QCOMPARE(p.firstRun(), firstRun);
    // Maps each mode back to a stored letter: Always to S, Ask to C and any other mode to M.
    const auto letter = [&p](AttachmentPolicy::Operation op) {
        const AttachmentPolicy::Mode mode = p.mode(op);
        return mode == AttachmentPolicy::Mode::Always ? QStringLiteral("S")
               : mode == AttachmentPolicy::Mode::Ask  ? QStringLiteral("C")
                                                      : QStringLiteral("M");
    };
    QCOMPARE(
        QStringList({letter(AttachmentPolicy::Operation::Load), letter(AttachmentPolicy::Operation::Response),
                     letter(AttachmentPolicy::Operation::Receipt)}),
        policy);
}

void TestStartup::refreshOfNegativeAnswersRunsOnce()
{
    test::TestHome home;
    QVERIFY(home.install());
    // Removing Faggrn.txt makes the refresh due at the next run.
    QFile::remove(home.file(QStringLiteral("Faggrn.txt")));
    // Each helper opens its own connection and releases it on return, so no connection is held
    // while Startup runs.
    const auto addAnswered = [&](const QString& code) {
        auto db = home.open();
        // Inserts a row answered with no reports and no extra items. After the first refresh its
        // answer gains the (Negativa) suffix.
        QVERIFY(!db->exec(
            QStringLiteral("INSERT INTO A_DATIGENERALI (CODICE_UNIVOCO, DATA_RISPOSTA, "
                           "ESISTONO_RAPPORTI, ESISTONO_OEXTRA) VALUES (?, '12/03/2024', '0', '0')"),
            {code}));
    };
    const auto answerOf = [&](const QString& code) {
        auto db = home.open();
        Query q = db->query(QStringLiteral("SELECT DATA_RISPOSTA FROM A_DATIGENERALI WHERE CODICE_UNIVOCO=?"),
                            {code});
        return q.next() ? q.text(QStringLiteral("DATA_RISPOSTA")) : QString();
    };
    addAnswered(QStringLiteral("R1"));
    test::ScriptedDialogs dialogs;
    const auto run = [&] {
        // Bootstrap::hooks supplies the steps that perform the refresh. The same dialogs object
        // collects messages across both runs.
        Startup startup(home.path(), dialogs, test::TestHome::today(), Bootstrap::hooks(dialogs));
        QVERIFY(startup.run());
    };
    run();
    QCOMPARE(answerOf(QStringLiteral("R1")), QString("12/03/2024 (Negativa)"));
    // The refresh writes the marker, a single space followed by CR LF.
    QCOMPARE(readAll(home.file(QStringLiteral("Faggrn.txt"))), QString(" \r\n"));
    addAnswered(QStringLiteral("R2"));
    run(); // the marker is there: no refresh
    // R2 was added after the marker existed, so its date stays as inserted.
    QCOMPARE(answerOf(QStringLiteral("R2")), QString("12/03/2024"));
    QCOMPARE(dialogs.texts(), QStringList());
}

void TestStartup::brokenDatabaseStopsStartup()
{
    test::TestHome home;
    // Dropping A_DATIGENERALI from a Base-stage database makes the upgrade fail, and Startup
    // reports that failure in a single dialog.
    QVERIFY(home.installOld(SchemaStage::Base));
    {
        auto db = home.open();
        QVERIFY(!db->exec(QStringLiteral("DROP TABLE A_DATIGENERALI")));
    }
    test::ScriptedDialogs dialogs;
    Startup startup(home.path(), dialogs, test::TestHome::today());
    QVERIFY(!startup.run());
    QCOMPARE(dialogs.shown.size(), 1);
    QVERIFY2(dialogs.last().text.startsWith(QLatin1String("Errore nell'aggiornamento del database: ")),
             qPrintable(dialogs.last().text));
}

QTEST_GUILESS_MAIN(TestStartup)
#include "test_startup.moc"
