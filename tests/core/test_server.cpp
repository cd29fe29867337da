/*
 * Runs the command-line init against a server database and checks what it creates, keeps or
 * refuses, and how a data-source password reaches the connection string. Each test builds a fresh
 * TestHome and may prepare the database through home.open(). It then runs init as a separate CLI
 * run and reopens the database to inspect the result. Any database handle is released in an inner
 * scope before init runs.
 */
#include <QtTest>

#include "CliRun.h"
#include "ScriptedDialogs.h"
#include "SettingsStore.h"
#include "Startup.h"
#include "TestHome.h"

using namespace vespo;

namespace {

test::CliOutput runInit(const test::TestHome& home)
{
    return test::runCli(home.path(), {QStringLiteral("init")});
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // Returns an empty array when the file cannot be opened, so a missing file compares as empty
    // content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Server mode: "vespo init" against a server database, and the data-source mode's credentials.
class TestServer : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void init();
    void initCreatesTheTablesOfAnEmptyDatabase();
    void initLeavesAnOlderDatabaseToTheUpgradeSteps();
    void initRefusesADatabaseOfAnotherProgram();
    void passwordWithSemicolonAndBraces();
};

// Qt Test runs init() before every test function, so this backend check and skip apply to all of
// them.
void TestServer::init()
{
    VESPO_REQUIRE_BACKEND();
    if (!test::TestHome::onServer())
        QSKIP("server mode only");
}

void TestServer::initCreatesTheTablesOfAnEmptyDatabase()
{
    test::TestHome home;
    home.writeConfig(home.connectionKeys());
    const QByteArray config = readAll(home.file(QStringLiteral("configurazione.ini")));
    const test::CliOutput first = runInit(home);
    QCOMPARE(first.code, 0);
    QVERIFY2(first.out.startsWith(QLatin1String("Tabelle create nel database sul server")),
             qPrintable(first.out + first.err));
    // init must leave the configuration file byte for byte as it was.
    QCOMPARE(readAll(home.file(QStringLiteral("configurazione.ini"))), config);
    QVERIFY(QFile::exists(home.file(QStringLiteral("NEW_DIV.CSV"))));
    // In server mode no local database file is created.
    QVERIFY(!QFile::exists(Startup::databaseFile(home.path())));

    auto db = home.open();

    QVERIFY(db);
    QCOMPARE(db->tableNames().size(), Schema::tables().size());
    // The first init also loads T_COMUNI with more than 7000 rows and marks the FXD, AR4, AR5 and
    // PGO steps complete.
    QCOMPARE(test::rows(*db, QStringLiteral("SELECT COUNT(*) FROM T_COMUNI")).value(0).toInt() > 7000, true);
    SettingsStore store(*db);
    for (const char* flag : {"FXD", "AR4", "AR5", "PGO"})
        QVERIFY2(store.isComplete(QString::fromLatin1(flag)), flag);

    // A second init on the same database reports that the database is already present and still
    // exits with 0.
    const test::CliOutput second = runInit(home);
    QCOMPARE(second.code, 0);
    QVERIFY(second.out.startsWith(QStringLiteral("Database sul server già presente")));
}

void TestServer::initLeavesAnOlderDatabaseToTheUpgradeSteps()
{
    test::TestHome home;
    QVERIFY(home.installOld(SchemaStage::Store));
    {
        auto db = home.open();
        QVERIFY(db);
        // exec returns an error value that is empty on success, hence the negation.
        QVERIFY(!db->exec(
            QStringLiteral("INSERT INTO A_DATIGENERALI (CODICE_UNIVOCO, DATA_RISPOSTA) VALUES (?, ?)"),
            {QStringLiteral("R1"), QStringLiteral("07/05/2020 (Negativa)")}));
    }
    const test::CliOutput o = runInit(home);
    QCOMPARE(o.code, 0);
    QVERIFY2(o.out.startsWith(QStringLiteral("Database sul server già presente")), qPrintable(o.out + o.err));
    auto db = home.open();
    QVERIFY(db);
    // The upgrade steps derive DTRIS from the stored answer. 07/05/2020 (Negativa) becomes
    // 20200507: year, month, day, with the suffix dropped. rows joins the columns with a bar.
    QCOMPARE(test::rows(*db, QStringLiteral("SELECT CODICE_UNIVOCO, DTRIS FROM A_DATIGENERALI")),
             QStringList({"R1|20200507"}));
    QVERIFY(db->hasColumn(QStringLiteral("B_RAPPORTI"), QStringLiteral("RAP_DES")));
    QCOMPARE(test::rows(*db, QStringLiteral("SELECT COUNT(*) FROM T_COMUNI")),
             QStringList({"0"})); // left as it was
}

void TestServer::initRefusesADatabaseOfAnotherProgram()
{
    test::TestHome home;
    home.writeConfig(home.connectionKeys());
    {
        auto db = home.open();
        QVERIFY(db);
        QVERIFY(!db->exec(QStringLiteral("CREATE TABLE T_STATO (COD VARCHAR(10), DES VARCHAR(50))")));
    }
    const test::CliOutput o = runInit(home);
    // An unknown table makes init exit with 1 and name that table in its error output. Nothing is
    // created, so the database still holds only that table.
    QCOMPARE(o.code, 1);
    QVERIFY2(o.err.contains(QLatin1String("contiene la tabella T_STATO")), qPrintable(o.err));
    auto db = home.open();
    QVERIFY(db);
    QCOMPARE(db->tableNames().size(), 1);
}

void TestServer::passwordWithSemicolonAndBraces()
{
    if (test::TestHome::backend() != test::Backend::PostgresDsn)
        QSKIP("data-source mode only");
    test::TestHome home;
    QVERIFY(home.install());
    // The password holds the characters that delimit connection-string values: semicolon, braces,
    // space and equals sign.
    const QString password = QStringLiteral("a;b}c{d =");
    QVERIFY(home.changePassword(password));
    home.writeConfig(home.connectionKeys() + QStringLiteral("debug=1\n"));
    test::ScriptedDialogs dialogs;
    Startup startup(home.path(), dialogs, test::TestHome::today());
    QVERIFY2(startup.run(), qPrintable(dialogs.texts().join(QLatin1Char('\n'))));
    // The data-source connection string embeds the password as given, with no quoting or escaping.
    QCOMPARE(startup.settings().connectionString,
             QStringLiteral("dsn=VESPOV2; UID=%1; PWD=%2").arg(home.serverUser(), password));
    // Even with debug=1, the log file must not contain the password.
    QVERIFY(!readAll(home.file(QStringLiteral("DebugList.txt"))).contains("a;b}c{d"));
}

QTEST_GUILESS_MAIN(TestServer)
#include "test_server.moc"
