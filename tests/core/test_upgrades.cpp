/*
 * Checks that Startup brings databases installed at earlier schema stages up to the schema a fresh
 * install creates. It also checks that each upgrade step, tracked as a completion flag in
 * SettingsStore, runs only as often as intended. Each test seeds an old TestHome, runs one start()
 * or more, then reopens the database and compares columns, rows, indexes and flags. Failures must
 * reach the user only through the ScriptedDialogs messages. Database handles are dropped before
 * each start(), either by leaving a scope or by calling reset().
 */
#include <QtTest>

#include "Schema.h"
#include "ScriptedDialogs.h"
#include "SettingsStore.h"
#include "Startup.h"
#include "SummarySortKey.h"
#include "TestHome.h"

using namespace vespo;

namespace {

using Columns = QMap<QString, QStringList>;

// Keys are upper-cased so that two databases compare equal whatever case their engine reports
// table names in.
Columns columnsOf(Database& db)
{
    Columns result;
    for (const QString& table : db.tableNames())
        result.insert(table.toUpper(), db.columnNames(table));
    return result;
}

// Everything the upgrade steps may change.
QStringList snapshot(Database& db)
{
    // Each query orders its rows so that two snapshots of unchanged data compare equal line for
    // line.
    QStringList all;
    for (const char* sql :
         {"SELECT * FROM TAB_EXTRA ORDER BY TIPO, COD", "SELECT * FROM T_TRAP ORDER BY COD, DES",
          "SELECT * FROM T_TCOL ORDER BY COD, DES", "SELECT * FROM T_DIVISE ORDER BY COD",
          "SELECT * FROM A_DATIGENERALI ORDER BY CODICE_UNIVOCO"})
        all << test::rows(db, QString::fromLatin1(sql));
    return all;
}

// Holds what one start left behind: whether it succeeded, every message shown, and the settings it
// settled on.
struct Run
{
    bool ok = false;
    test::ScriptedDialogs dialogs;
    RunSettings settings;
};

// Runs one full start-up on the home with its fixed date. The settings are copied out before the
// Startup object is destroyed.
std::unique_ptr<Run> start(const test::TestHome& home)
{
    auto run = std::make_unique<Run>();
    Startup startup(home.path(), run->dialogs, test::TestHome::today());
    run->ok = startup.run();
    run->settings = startup.settings();
    return run;
}

// exec yields a value that is false on success, hence the negation here and in the tests.
void insertRequest(Database& db, const QString& code, const QVariant& answer)
{
    QVERIFY(
        !db.exec(QStringLiteral("INSERT INTO A_DATIGENERALI (CODICE_UNIVOCO, DATA_RISPOSTA) VALUES (?, ?)"),
                 {code, answer}));
}

} // namespace

class TestUpgrades : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void init() { VESPO_REQUIRE_BACKEND(); }
    void firstReleaseReachesTheCurrentSchema();
    void settingsStoreWithoutFxdRefillsDtris();
    void ar4AddsColumnsAndCodesOnce();
    void linkCodesFollowAtTheNextStart();
    void accountTypeCode23IsReplaced();
    void currencyFile_data();
    void currencyFile();
    void failingAr4StatementIsReportedOnce();
    void secondStartChangesNothing();
    void emptyDatabaseIsLeftAsItWas();
    void listIndexesAreAddedWhenMissing();
    void summaryOrderIndexIsAddedOnce();
};

// A Base-stage database with two requests is compared against a fresh install. The answer
// "12/03/2021 (Negativa)" is expected to become DTRIS 20210312 (day/month/year to yyyymmdd), and
// the null answer of R2 leaves DTRIS empty.
void TestUpgrades::firstReleaseReachesTheCurrentSchema()
{
    test::TestHome fresh;
    QVERIFY(fresh.install());
    test::TestHome old;
    QVERIFY(old.installOld(SchemaStage::Base));
    {
        auto db = old.open();
        insertRequest(*db, QStringLiteral("R1"), QStringLiteral("12/03/2021 (Negativa)"));
        insertRequest(*db, QStringLiteral("R2"), QVariant());
    }
    auto run = start(old);
    QVERIFY(run->ok);
    // The upgrade has to finish without showing any message.
    QCOMPARE(run->dialogs.texts(), QStringList());
    QVERIFY(run->settings.ar4Ran);

    auto upgraded = old.open();
    auto created = fresh.open();
    // Every table must end up with the same columns as in the fresh database.
    QCOMPARE(columnsOf(*upgraded), columnsOf(*created));
    QCOMPARE(
        test::rows(*upgraded,
                   QStringLiteral("SELECT CODICE_UNIVOCO, DTRIS, DIA_ESITO FROM A_DATIGENERALI ORDER BY 1")),
        QStringList({"R1|20210312|", "R2||"}));
    SettingsStore store(*upgraded);
    for (const char* flag : {"FXD", "AR4", "AR5", "PGO"})
        QVERIFY2(store.isComplete(QString::fromLatin1(flag)), flag);
    QCOMPARE(test::rows(*upgraded, QStringLiteral("SELECT COD, DES FROM T_DIVISE ORDER BY COD")),
             QStringList({"EUR|EURO", "USD|DOLLARO USA"}));
    // Only on Postgres is the declared width read from information_schema, and it is checked on
    // both databases.
    if (upgraded->engine() == Engine::Postgres) {
        // The widened description, as a fresh database declares it.
        const QString width =
            QStringLiteral("SELECT character_maximum_length FROM information_schema.columns WHERE "
                           "table_schema = current_schema() AND table_name = 'a_operazioni' AND "
                           "column_name = 'descrizione_operazione'");
        QCOMPARE(test::rows(*upgraded, width), QStringList({"4000"}));
        QCOMPARE(test::rows(*created, width), QStringList({"4000"}));
    }
}

// The Store stage has the settings store but no DTRIS column. The blank answer "  " must yield an
// empty DTRIS, while "07/05/2020 (Negativa)" yields 20200507.
void TestUpgrades::settingsStoreWithoutFxdRefillsDtris()
{
    test::TestHome home;
    QVERIFY(home.installOld(SchemaStage::Store));
    {
        auto db = home.open();
        QVERIFY(!db->hasColumn(QStringLiteral("A_DATIGENERALI"), QStringLiteral("DTRIS")));
        insertRequest(*db, QStringLiteral("R1"), QStringLiteral("07/05/2020 (Negativa)"));
        insertRequest(*db, QStringLiteral("R2"), QStringLiteral("  "));
    }
    auto run = start(home);
    QVERIFY(run->ok);
    auto db = home.open();
    QVERIFY(db->hasColumn(QStringLiteral("A_DATIGENERALI"), QStringLiteral("DIA_ANOMALIA")));
    QCOMPARE(test::rows(*db, QStringLiteral(
                                 "SELECT CODICE_UNIVOCO, DTRIS, DIA_ESITO FROM A_DATIGENERALI ORDER BY 1")),
             QStringList({"R1|20200507|", "R2||"}));
    QVERIFY(SettingsStore(*db).isComplete(QStringLiteral("FXD")));
}

// With FXD already marked complete, only the later steps run. The seeded code 22 description
// "Partecipazione" must come out as "Partecipazioni", and code 99 is added beside it.
void TestUpgrades::ar4AddsColumnsAndCodesOnce()
{
    test::TestHome home;
    QVERIFY(home.installOld(SchemaStage::Fxd));
    {
        auto db = home.open();
        QVERIFY(!SettingsStore(*db).markComplete(QStringLiteral("FXD")));
        QVERIFY(!db->exec(QStringLiteral("INSERT INTO T_TRAP (COD, DES) VALUES ('22', 'Partecipazione')")));
        QVERIFY(!db->exec(QStringLiteral("INSERT INTO T_TCOL (COD, DES) VALUES ('7', 'Delegato')")));
    }
    auto first = start(home);
    QVERIFY(first->ok);
    QVERIFY(first->settings.ar4Ran);
    QCOMPARE(first->dialogs.texts(), QStringList());
    auto db = home.open();
    for (const char* column : {"TERMINE_RISPOSTA", "MOTIVAZIONI", "ANNOTAZIONI"})
        QVERIFY(db->hasColumn(QStringLiteral("A_DATIGENERALI"), QString::fromLatin1(column)));
    QVERIFY(db->hasColumn(QStringLiteral("B_RAPPORTI"), QStringLiteral("RAP_DES")));
    QVERIFY(db->tableExists(QStringLiteral("BASE_CSR")));
    QCOMPARE(test::rows(*db, QStringLiteral("SELECT COD, DES FROM T_TRAP ORDER BY COD")),
             QStringList({"22|Partecipazioni", "99|Altro rapporto"}));
    // Closing the handle before the second start. That start must report that AR4 did not run
    // again.
    db.reset();
    auto second = start(home);
    QVERIFY(!second->settings.ar4Ran);
}

// After the first start only code 8 "Altri collegamenti" exists. The second start renumbers the
// links so that 8, 9 and 10 carry new descriptions and "Altri Collegamenti" moves to 50.
void TestUpgrades::linkCodesFollowAtTheNextStart()
{
    test::TestHome home;
    QVERIFY(home.installOld(SchemaStage::Fxd));
    {
        auto db = home.open();
        QVERIFY(!SettingsStore(*db).markComplete(QStringLiteral("FXD")));
    }
    QVERIFY(start(home)->ok); // AR4 inserts code 8 "Altri collegamenti" after the links step
    {
        auto db = home.open();
        QCOMPARE(test::rows(*db, QStringLiteral("SELECT COD, DES FROM T_TCOL ORDER BY COD")),
                 QStringList({"8|Altri collegamenti"}));
    }
    QVERIFY(start(home)->ok);
    auto db = home.open();
    // Sorting by CAST keeps numeric order. As text, "10" would sort before "50", "8" and "9".
    QCOMPARE(test::rows(*db, QStringLiteral("SELECT COD, DES FROM T_TCOL ORDER BY CAST(COD AS INTEGER)")),
             QStringList({"8|Titolare Effettivo", "9|Destinatario Ordine di Accreditamento",
                          "10|Intermediario Finanziario Estero", "50|Altri Collegamenti"}));
}

// A seeded code 23 "Altro" must be gone after start-up, leaving two rows with code 99 that differ
// only in the case of their description.
void TestUpgrades::accountTypeCode23IsReplaced()
{
    test::TestHome home;
    QVERIFY(home.install());
    {
        auto db = home.open();
        QVERIFY(!db->exec(QStringLiteral("INSERT INTO T_TRAP (COD, DES) VALUES ('23', 'Altro')")));
    }
    QVERIFY(start(home)->ok);
    auto db = home.open();
    QStringList codes =
        test::rows(*db, QStringLiteral("SELECT COD, DES FROM T_TRAP WHERE COD IN ('23', '99')"));
    codes.sort(Qt::CaseSensitive); // the database compares without case
    // Case-sensitive sorting puts "R" (0x52) before "r" (0x72), which fixes the order compared
    // here.
    QCOMPARE(codes, QStringList({"99|Altro Rapporto", "99|Altro rapporto"}));
}

// Each row gives the currency file content, the messages expected at start and the T_DIVISE rows
// expected after it. A failing file leaves the single seeded row "OLD|VECCHIA" in place.
void TestUpgrades::currencyFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("currencies");
    const QStringList before{"OLD|VECCHIA"};
    QTest::newRow("trailing line break") << QByteArray("CHF;FRANCO SVIZZERO\r\nEUR;EURO\r\n") << QStringList()
                                         << QStringList({"CHF|FRANCO SVIZZERO", "EUR|EURO"});
    QTest::newRow("empty name skipped, extra fields ignored")
        << QByteArray("EUR;EURO;x\nXXX;\n") << QStringList() << QStringList({"EUR|EURO"});
    // The file is expected to be read as Windows-1252, where byte 0x80 is the euro sign.
    QTest::newRow("code page 1252") << QByteArray("XAU;ORO \x80\n") << QStringList()
                                    << QStringList({"XAU|ORO €"});
    // A blank line between entries aborts the whole import with this message, and the old table is
    // kept.
    QTest::newRow("blank line in the middle")
        << QByteArray("CHF;FRANCO SVIZZERO\r\n\r\nEUR;EURO\r\n")
        << QStringList({"Errore AR5: 9 Indice non compreso nell'intervallo"}) << before;
}

void TestUpgrades::currencyFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, currencies);
    test::TestHome home;
    QVERIFY(home.install());
    {
        auto db = home.open();
        // The table is reduced to one known row, and the AR5 flag is removed so that the currency
        // step runs at this start.
        QVERIFY(!db->exec(QStringLiteral("DELETE FROM T_DIVISE")));
        QVERIFY(!db->exec(QStringLiteral("INSERT INTO T_DIVISE (COD, DES) VALUES ('OLD', 'VECCHIA')")));
        QVERIFY(!db->exec(QStringLiteral("DELETE FROM TAB_EXTRA WHERE COD='AR5'")));
    }
    home.writeFile(QStringLiteral("NEW_DIV.CSV"), content);
    auto run = start(home);
    QVERIFY(run->ok);
    QCOMPARE(run->dialogs.texts(), messages);
    auto db = home.open();
    QCOMPARE(test::rows(*db, QStringLiteral("SELECT COD, DES FROM T_DIVISE ORDER BY COD")), currencies);
    // The AR5 flag is set exactly when the import showed no message.
    QCOMPARE(SettingsStore(*db).isComplete(QStringLiteral("AR5")), messages.isEmpty());
    if (!messages.isEmpty()) {
        db.reset();
        QCOMPARE(start(home)->dialogs.texts(), messages); // tried again at every start
        QFile::remove(home.file(QStringLiteral("NEW_DIV.CSV")));
        // Once the file is gone, the retried step reports a different error.
        QCOMPARE(start(home)->dialogs.texts(), QStringList({"Errore AR5: 53 Impossibile trovare il file"}));
    }
}

// Adding RAP_IMPORTO beforehand makes one AR4 statement fail.
void TestUpgrades::failingAr4StatementIsReportedOnce()
{
    test::TestHome home;
    QVERIFY(home.installOld(SchemaStage::Fxd));
    {
        auto db = home.open();
        QVERIFY(!SettingsStore(*db).markComplete(QStringLiteral("FXD")));
        QVERIFY(!db->exec(QStringLiteral("ALTER TABLE B_RAPPORTI ADD COLUMN RAP_IMPORTO REAL")));
    }
    auto first = start(home);
    QVERIFY(first->ok);
    // Exactly one message appears, starting with "Errore AR4: 1 ", naming the column and carrying
    // the program title.
    QCOMPARE(first->dialogs.shown.size(), 1);
    QVERIFY2(first->dialogs.last().text.startsWith(QLatin1String("Errore AR4: 1 ")),
             qPrintable(first->dialogs.last().text));
    QVERIFY(first->dialogs.last().text.contains(QLatin1String("RAP_IMPORTO"), Qt::CaseInsensitive));
    QCOMPARE(first->dialogs.last().title, programTitle());
    auto db = home.open();
    // RAP_SEGNO is present while RAP_DES and BASE_CSR are absent after the failure.
    QVERIFY(db->hasColumn(QStringLiteral("B_RAPPORTI"), QStringLiteral("RAP_SEGNO")));
    QVERIFY(!db->hasColumn(QStringLiteral("B_RAPPORTI"), QStringLiteral("RAP_DES")));
    QVERIFY(!db->tableExists(QStringLiteral("BASE_CSR")));
    db.reset();
    auto second = start(home);
    // The failed step is not retried: the next start shows nothing and does not run AR4.
    QCOMPARE(second->dialogs.texts(), QStringList());
    QVERIFY(!second->settings.ar4Ran);
}

void TestUpgrades::secondStartChangesNothing()
{
    test::TestHome home;
    QVERIFY(home.installOld(SchemaStage::Base));
    QVERIFY(start(home)->ok);
    // Two starts are needed before the database is stable. The third must show nothing and leave
    // both data and columns unchanged.
    QVERIFY(start(home)->ok); // the link codes follow AR4 here
    QStringList before;
    Columns columns;
    {
        auto db = home.open();
        before = snapshot(*db);
        columns = columnsOf(*db);
    }
    auto third = start(home);
    QVERIFY(third->ok);
    QCOMPARE(third->dialogs.texts(), QStringList());
    auto db = home.open();
    QCOMPARE(snapshot(*db), before);
    QCOMPARE(columnsOf(*db), columns);
}

void TestUpgrades::emptyDatabaseIsLeftAsItWas()
{
    test::TestHome home;
    // The configuration holds only the connection keys and debug=0, so the database starts empty.
    home.writeConfig(home.connectionKeys() + QStringLiteral("debug=0\n"));
    home.writeFile(QStringLiteral("NEW_DIV.CSV"), "EUR;EURO\r\n");
    // Away from a server the database is a local file, so an empty one is written where start-up
    // will look for it.
    if (!test::TestHome::onServer())
        home.writeFile(QStringLiteral("DataBase/VESPOV2.sqlite"), QByteArray());
    auto run = start(home);
    QVERIFY(!run->ok);
    QCOMPARE(run->dialogs.shown.size(), 1);
    QVERIFY2(run->dialogs.last().text.startsWith(QLatin1String("Errore nell'aggiornamento del database: ")),
             qPrintable(run->dialogs.last().text));
    // The steps that stop start-up are undone together: no settings store without its requests.
    auto db = home.open();
    QVERIFY(db);
    // Start-up fails with one message and leaves no tables at all.
    QCOMPARE(db->tableNames(), QStringList());
}

// The indexes the request lists read through reach a database created without them;
// one already there is left alone. An index exists when creating it again fails.
void TestUpgrades::listIndexesAreAddedWhenMissing()
{
    test::TestHome home;
    QVERIFY(home.installOld(SchemaStage::Fxd));
    const QString general = QStringLiteral("A_DATIGENERALI");
    const QList<QStringList> indexes = Schema::listIndexes();
    QVERIFY(indexes.size() > 1);
    {
        auto db = home.open();
        // The first index exists before start-up, to check that an index already there causes no
        // message.
        QVERIFY(!db->exec(db->dialect().createIndex(general, indexes.first())));
    }
    auto run = start(home);
    QVERIFY(run->ok);
    QCOMPARE(run->dialogs.texts(), QStringList());
    auto db = home.open();
    for (const QStringList& columns : indexes)
        QVERIFY2(db->exec(db->dialect().createIndex(general, columns)), qPrintable(columns.join(',')));
    test::TestHome fresh;
    QVERIFY(fresh.install());
    auto created = fresh.open();
    for (const QStringList& columns : indexes)
        QVERIFY2(created->exec(created->dialect().createIndex(general, columns)),
                 qPrintable(columns.join(',')));
}

// The index of the summary order reaches an earlier database at its next start; the
// start after it finds it there; a new database has it from the beginning.
void TestUpgrades::summaryOrderIndexIsAddedOnce()
{
    // Runs the dialect's index lookup for the summary index on A_DATIGENERALI. The index is
    // present when the query succeeds and returns at least one row.
    const auto hasIndex = [](Database& db) {
        Query q = db.query(db.dialect().indexQuery(),
                           {SummarySortKey::indexName(), QStringLiteral("A_DATIGENERALI")});
        return q.ok() && q.next();
    };
    test::TestHome home;
    QVERIFY(home.installOld(SchemaStage::Fxd));
    QVERIFY(!hasIndex(*home.open()));
    // The first start adds the index. The second finds it already there and must show no message.
    for (int i = 0; i < 2; ++i) {
        auto run = start(home);
        QVERIFY(run->ok);
        QCOMPARE(run->dialogs.texts(), QStringList());
        QVERIFY(hasIndex(*home.open()));
    }
    test::TestHome fresh;
    QVERIFY(fresh.install());
    QVERIFY(hasIndex(*fresh.open()));
}

// Runs the tests without a GUI application. The moc include is needed because the Q_OBJECT class
// is declared in this source file.
QTEST_GUILESS_MAIN(TestUpgrades)
#include "test_upgrades.moc"
