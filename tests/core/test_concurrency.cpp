/*
 * Runs several simulated workstations against one shared test home at the same time, to check what
 * happens when they race. Each workstation opens its own connection, and each runs on its own
 * std::thread. The `together` helper starts them and holds them back until all have opened their
 * connections, so their work overlaps. Writer and SignallingWriter add numbered rows through
 * ProgressiveNumber, Deleter removes a request in one transaction, and Workstation runs a full
 * Startup. Each job goes prepare, run, finish on its own thread. The results it leaves on its
 * struct are checked on the main thread only after both threads have been joined.
 */
#include <thread>

#include <QSemaphore>
#include <QtTest>

#include "ProgressiveNumber.h"
#include "ScriptedDialogs.h"
#include "SettingsStore.h"
#include "Startup.h"
#include "TestHome.h"

using namespace vespo;

// Two workstations are two connections, each in a thread of its own, started together.
namespace {

// Unique code of the single request that every test inserts; the rows added by the writers point
// to it through CODICE_UNIVOCO.
const QString request = QStringLiteral("01234567890-ABCDEFGHIJKLMNOP");

// What one workstation does: open its connection, work, close it.
struct Job
{
    // Called in the order prepare, run, finish, all on the same worker thread.
    std::function<void()> prepare, run, finish;
};

// Captures the station by reference, so the station must outlive both the Job and its thread.
// Whatever run stores lands on the caller's object, which the test reads after `together` returns.
// Because this is a template on the concrete type, it calls the derived type's own non-virtual
// run.
template <typename T> Job jobOf(T& station)
{
    return {[&station] { station.prepare(); }, [&station] { station.run(); },
            [&station] { station.finish(); }};
}

// Runs both jobs at once: each opens its connection, then waits for the other.
void together(Job first, Job second)
{
    // Counts the jobs whose connection is open.
    QSemaphore ready;
    // Keeps both jobs waiting until the main thread has seen two ready signals.
    QSemaphore go;
    // Captures the semaphores by reference; they stay alive because both threads are joined before
    // this function returns.
    const auto run = [&](Job& job) {
        job.prepare();
        ready.release();
        go.acquire();
        job.run();
        job.finish();
    };
    std::thread a([&] { run(first); });
    std::thread b([&] { run(second); });
    // Waits until both connections are open, so that opening a connection is not part of the race.
    // The two releases then let both runs start at about the same moment.
    ready.acquire(2);
    go.release(2);
    // Joining here keeps `first`, `second` and the semaphores alive for as long as the threads use
    // them.
    a.join();
    b.join();
}

// Inserts the request row that the numbered rows attach to. DIA_ESITO gets null text, which stores
// a non-Null empty value.
void addRequest(Database& db)
{
    // exec yields an error only on failure, so negating it asserts success.
    QVERIFY(!db.exec(QStringLiteral("INSERT INTO A_DATIGENERALI (CODICE_UNIVOCO, DIA_ESITO) VALUES (?, ?)"),
                     {request, QString()}));
}

// Builds the column list for one numbered row. For B_COLLEGAMENTI and writer 2 it gives
// CODICE_UNIVOCO, CF, PIVA, NUMERO_RAPPORTO "C/C 1000" and NOME "postazione 2". For B_OEXTRA it
// leaves out the account number and uses DESCRIZIONE.
ProgressiveNumber::Values rowOf(const ProgressiveNumber::Numbering& numbering, const QString& cf, int writer)
{
    ProgressiveNumber::Values values{{QStringLiteral("CODICE_UNIVOCO"), request},
                                     {QStringLiteral("CF"), cf},
                                     {QStringLiteral("PIVA"), QString()}};
    // Every writer uses the same account number, so in the same-account cases both writers draw
    // from one sequence.
    if (numbering.table != QLatin1String("B_OEXTRA"))
        values.append({QStringLiteral("NUMERO_RAPPORTO"), QStringLiteral("C/C 1000")});
    const QString text = numbering.table == QLatin1String("B_COLLEGAMENTI") ? QStringLiteral("NOME")
                                                                            : QStringLiteral("DESCRIZIONE");
    values.append({text, QStringLiteral("postazione %1").arg(writer)});
    return values;
}

// A workstation that adds rows one after the other.
struct Writer
{
    // The test home that `prepare` opens the connection from.
    const test::TestHome* home;
    // Which table and column the progressive number is kept in.
    ProgressiveNumber::Numbering numbering;
    QString cf;
    // Station number, written into the row text.
    int writer = 0;
    // How many rows `run` adds, one after the other.
    int count = 0;
    // Opened in prepare and reset in finish, both on the worker thread, so the connection lives
    // only on the thread that uses it.
    std::unique_ptr<Database> db;
    // One entry per add, in the order the adds were made.
    QList<ProgressiveNumber::Result> results;

    void prepare() { db = home->open(); }
    void run()
    {
        // If opening the connection failed, nothing is added and the test later sees fewer than 40
        // results.
        if (!db)
            return;
        ProgressiveNumber numbers(*db);
        for (int i = 0; i < count; ++i)
            results << numbers.add(numbering, rowOf(numbering, cf, writer));
    }
    void finish() { db.reset(); }
};

// Joins the error texts of the Failed results, one per line, with "?" for a failure that carries
// no error. An empty string means there was no failure, so the same call serves as both the check
// and its message.
QString describe(const QList<ProgressiveNumber::Result>& results)
{
    QStringList failures;
    for (const auto& r : results)
        if (r.status == ProgressiveNumber::Status::Failed)
            failures << (r.error ? r.error->describe() : QStringLiteral("?"));
    return failures.join(QLatin1Char('\n'));
}

} // namespace

class TestConcurrency : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void init() { VESPO_REQUIRE_BACKEND(); }
    void twoWritersNeverShareANumber_data();
    void twoWritersNeverShareANumber();
    void nothingIsAddedToADeletedRequest();
    void deletionWhileAnotherWorkstationAdds();
    void twoWorkstationsStartTogetherOnAnOldDatabase();
};

// Expected numbers for 40 rows from each writer. When both writers share a sequence, the numbers
// are 1 to 80 with no repeats. In the "links, two subjects" row each subject keeps its own 1 to
// 40, so the list holds 1 to 40 twice. The lower-case subject in "links, same account" must count
// as the first writer's subject.
void TestConcurrency::twoWritersNeverShareANumber_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("secondSubject"); // the other writer's subject
    QTest::addColumn<QStringList>("expected");  // the numbers given, in any order
    const QStringList oneTo80 = [] {
        QStringList n;
        for (int i = 1; i <= 80; ++i)
            n << QString::number(i);
        return n;
    }();
    QStringList oneTo40;
    for (int i = 1; i <= 40; ++i)
        oneTo40 << QString::number(i);
    QTest::newRow("transactions, same account") << "B_OPERAZIONI"
                                                << "RSSMRA80A01H501U" << oneTo80;
    // A joint account under two subjects: the numbers stay apart within the account.
    QTest::newRow("transactions, joint account") << "B_OPERAZIONI"
                                                 << "VRDLGU70B02F205X" << oneTo80;
    QTest::newRow("links, same account") << "B_COLLEGAMENTI"
                                         << "rssmra80a01h501u" << oneTo80;
    QTest::newRow("links, two subjects") << "B_COLLEGAMENTI"
                                         << "VRDLGU70B02F205X" << oneTo40 + oneTo40;
    QTest::newRow("off-account, two subjects") << "B_OEXTRA"
                                               << "VRDLGU70B02F205X" << oneTo80;
}

void TestConcurrency::twoWritersNeverShareANumber()
{
    QFETCH(QString, table);
    QFETCH(QString, secondSubject);
    QFETCH(QStringList, expected);
    // Any table other than the two named here falls through to the off-account numbering.
    const auto numbering = table == QLatin1String("B_OPERAZIONI")     ? ProgressiveNumber::transactions()
                           : table == QLatin1String("B_COLLEGAMENTI") ? ProgressiveNumber::links()
                                                                      : ProgressiveNumber::offAccount();
    test::TestHome home;
    QVERIFY(home.installOld(SchemaStage::Current));
    {
        // The braces close this setup connection before the workers start, so only the two
        // workstation connections are open during the race.
        auto db = home.open();
        addRequest(*db);
    }
    // Fields in declaration order: home, numbering, subject, station number, row count,
    // connection, results.
    Writer first{&home, numbering, QStringLiteral("RSSMRA80A01H501U"), 1, 40, nullptr, {}};
    Writer second{&home, numbering, secondSubject, 2, 40, nullptr, {}};
    together(jobOf(first), jobOf(second));
    QCOMPARE(first.results.size(), 40);
    QCOMPARE(second.results.size(), 40);
    QVERIFY2(describe(first.results + second.results).isEmpty(),
             qPrintable(describe(first.results + second.results)));

    auto db = home.open();
    const QString column = numbering.column;
    // Compares as integers, so "10" sorts after "9". Both lists are sorted the same way, so the
    // order in which the writers got their numbers does not matter. A number handed out twice
    // would show up as a repeated value and a missing one.
    const auto numerically = [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); };
    QStringList numbers =
        test::rows(*db, QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + table);
    std::sort(numbers.begin(), numbers.end(), numerically);
    std::sort(expected.begin(), expected.end(), numerically);
    QCOMPARE(numbers, expected);
    // Every row of both workstations is there.
    QCOMPARE(test::rows(*db, QStringLiteral("SELECT COUNT(*) FROM ") + table), QStringList({"80"}));
}

// Uses two connections on one thread and no worker threads: one connection still shows the request
// while the other deletes it.
void TestConcurrency::nothingIsAddedToADeletedRequest()
{
    test::TestHome home;
    QVERIFY(home.installOld(SchemaStage::Current));
    auto shown = home.open(); // the workstation that shows the request
    auto other = home.open(); // the one that deletes it
    addRequest(*other);
    // Confirms the showing connection sees the request before it is deleted.
    QCOMPARE(test::rows(*shown, QStringLiteral("SELECT CODICE_UNIVOCO FROM A_DATIGENERALI")),
             QStringList({request}));
    {
        // The request's rows in every request table go in one transaction. A failed commit returns
        // an error.
        Transaction deletion(*other);
        for (const QString& table : Schema::requestTables())
            QVERIFY(!other->exec(QStringLiteral("DELETE FROM ") + table +
                                     QStringLiteral(" WHERE CODICE_UNIVOCO=?"),
                                 {request}));
        QVERIFY(!deletion.commit());
    }
    // Saving the receipt data of the request shown changes nothing and says so.
    int changed = -1;
    QVERIFY(!shown->exec(QStringLiteral("UPDATE A_DATIGENERALI SET INDAGINE_PEC=? WHERE CODICE_UNIVOCO=?"),
                         {QStringLiteral("pec@example.it"), request}, &changed));
    QCOMPARE(changed, 0);
    ProgressiveNumber numbers(*shown);
    // Adding to a request that no longer exists must report RequestMissing rather than Failed, and
    // must leave no row behind.
    const auto added = numbers.add(ProgressiveNumber::transactions(),
                                   rowOf(ProgressiveNumber::transactions(), QStringLiteral("X"), 1));
    QCOMPARE(added.status, ProgressiveNumber::Status::RequestMissing);
    QCOMPARE(test::rows(*shown, QStringLiteral("SELECT COUNT(*) FROM B_OPERAZIONI")), QStringList({"0"}));
}

namespace {

// Deletes the request in one transaction once the writer has added a few rows.
struct Deleter
{
    const test::TestHome* home;
    // Released by the writer after its fifth add; `run` waits on it before deleting.
    QSemaphore* start;
    std::unique_ptr<Database> db;
    // Holds the first failing DELETE or the failed commit; it stays empty when the deletion
    // succeeded.
    std::optional<DbError> error;

    void prepare() { db = home->open(); }
    void run()
    {
        // Waiting here guarantees that at least five rows exist before the deletion starts.
        start->acquire();
        Transaction deletion(*db);
        for (const QString& table : Schema::requestTables())
            if ((error = db->exec(QStringLiteral("DELETE FROM ") + table +
                                      QStringLiteral(" WHERE CODICE_UNIVOCO=?"),
                                  {request})))
                return;
        error = deletion.commit();
    }
    void finish() { db.reset(); }
};

// Hides Writer::run rather than overriding it; jobOf calls this version because it is instantiated
// on SignallingWriter.
struct SignallingWriter : Writer
{
    QSemaphore* started;
    void run()
    {
        if (!db)
            return;
        ProgressiveNumber numbers(*db);
        for (int i = 0; i < count; ++i) {
            results << numbers.add(numbering, rowOf(numbering, cf, writer));
            // i == 4 is the fifth add. With a count below 5 the signal never comes and the deleter
            // waits forever, so count must be at least 5.
            if (i == 4)
                started->release();
        }
    }
};

} // namespace

void TestConcurrency::deletionWhileAnotherWorkstationAdds()
{
    test::TestHome home;
    QVERIFY(home.installOld(SchemaStage::Current));
    {
        auto db = home.open();
        addRequest(*db);
    }
    // Starts at zero, so the deleter blocks until the writer releases it.
    QSemaphore fiveAdded;
    SignallingWriter writer;
    writer.home = &home;
    writer.numbering = ProgressiveNumber::transactions();
    writer.cf = QStringLiteral("RSSMRA80A01H501U");
    writer.writer = 1;
    writer.count = 40;
    writer.started = &fiveAdded;
    Deleter deleter{&home, &fiveAdded, nullptr, std::nullopt};
    together(jobOf(writer), jobOf(deleter));
    // The deletion itself must succeed, whatever the writer was doing at the time.
    QVERIFY2(!deleter.error, qPrintable(deleter.error ? deleter.error->describe() : QString()));
    QVERIFY2(describe(writer.results).isEmpty(), qPrintable(describe(writer.results)));
    // Rows were added until the deletion, then every add found the request gone.
    int added = 0;
    // Counts the leading Added results; everything after them must be RequestMissing. For example,
    // 12 Added followed by 28 RequestMissing passes, while an Added after a RequestMissing fails.
    while (added < writer.results.size() && writer.results[added].status == ProgressiveNumber::Status::Added)
        ++added;
    // At least five, because the deleter waited for the fifth add.
    QVERIFY(added >= 5);
    for (int i = added; i < writer.results.size(); ++i)
        QCOMPARE(writer.results[i].status, ProgressiveNumber::Status::RequestMissing);
    // No transaction outlived its request.
    auto db = home.open();
    // The writer's rows were removed with the request, and none were added after it.
    QCOMPARE(test::rows(*db, QStringLiteral("SELECT COUNT(*) FROM B_OPERAZIONI")), QStringList({"0"}));
    QCOMPARE(test::rows(*db, QStringLiteral("SELECT COUNT(*) FROM A_DATIGENERALI")), QStringList({"0"}));
}

namespace {

// Runs a complete Startup from the home's path, with scripted dialogs. `ok` keeps its result and
// `messages` the texts of the dialogs shown. Startup takes a path instead of an open connection,
// so prepare and finish do nothing.
struct Workstation
{
    const test::TestHome* home;
    bool ok = false;
    QStringList messages;

    void prepare() {}
    void run()
    {
        // Each thread has its own dialogs, read back only after the run.
        test::ScriptedDialogs dialogs;
        Startup startup(home->path(), dialogs, test::TestHome::today());
        ok = startup.run();
        messages = dialogs.texts();
    }
    void finish() {}
};

} // namespace

void TestConcurrency::twoWorkstationsStartTogetherOnAnOldDatabase()
{
    if (!test::TestHome::onServer())
        QSKIP("one workstation uses the local database");
    test::TestHome home;
    // An old schema stage, so both startups find upgrade work to do on the same database.
    QVERIFY(home.installOld(SchemaStage::Base));
    {
        auto db = home.open();
        // A reply date stored in text form with an outcome suffix, so the final check can see it
        // carried into DTRIS.
        QVERIFY(!db->exec(
            QStringLiteral("INSERT INTO A_DATIGENERALI (CODICE_UNIVOCO, DATA_RISPOSTA) VALUES (?, ?)"),
            {request, QStringLiteral("12/03/2021 (Negativa)")}));
    }
    Workstation first{&home, false, {}};
    Workstation second{&home, false, {}};
    together(jobOf(first), jobOf(second));
    QVERIFY(first.ok);
    QVERIFY(second.ok);
    // Empty means that neither workstation was shown any dialog.
    QCOMPARE(first.messages + second.messages, QStringList());

    auto db = home.open();
    QVERIFY(db->hasColumn(QStringLiteral("A_DATIGENERALI"), QStringLiteral("ANNOTAZIONI")));
    QVERIFY(db->tableExists(QStringLiteral("BASE_CSR")));
    SettingsStore store(*db);
    // Every one of these settings flags must end up marked complete.
    for (const char* flag : {"FXD", "AR4", "AR5", "PGO"})
        QVERIFY2(store.isComplete(QString::fromLatin1(flag)), flag);
    // Each guarded step ran once.
    QCOMPARE(test::rows(*db, QStringLiteral("SELECT COD, DES FROM T_TRAP ORDER BY COD")),
             QStringList({"99|Altro rapporto"}));
    // Exact lists, so a guarded step run by both workstations would show up as an extra or
    // repeated row.
    QCOMPARE(test::rows(*db, QStringLiteral("SELECT TIPO, COD FROM TAB_EXTRA ORDER BY COD")),
             QStringList({"CFG|AR4", "CFG|AR5", "CFG|FXD", "CFG|PGO"}));
    QCOMPARE(test::rows(*db, QStringLiteral("SELECT COD FROM T_DIVISE ORDER BY COD")),
             QStringList({"EUR", "USD"}));
    // DTRIS holds the reply date as yyyyMMdd, with the suffix dropped.
    QCOMPARE(test::rows(*db, QStringLiteral("SELECT DTRIS FROM A_DATIGENERALI")), QStringList({"20210312"}));
}

// Each test file is its own executable with a main that needs no GUI. The .moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestConcurrency)
#include "test_concurrency.moc"
