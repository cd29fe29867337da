/*
 * Starts two threads, each acting as a workstation with its own database connection, and runs
 * RequestLoader on the same 40 generated request files at the same moment. Two semaphores line the
 * threads up: each opens its connection and signals ready, and the main thread releases both
 * together. Once the threads are joined, the database must hold each request exactly once with the
 * sample's row counts per table. For each file, one loader must report Stored and the other Kept.
 * init calls VESPO_REQUIRE_BACKEND before the test.
 */
#include <thread>

#include <QSemaphore>
#include <QtTest>

#include "DebugLog.h"
#include "FileCommands.h"
#include "RequestLoader.h"
#include "ScriptedDialogs.h"
#include "TestHome.h"

using namespace vespo;
using Outcome = RequestLoader::Outcome;

namespace {

const int files = 40;

QString keyOf(int i)
{
    // Pads i to four digits after a fixed prefix, so the code part keeps the sample's 16
    // characters. For example, i=7 gives "12345678901-00R4M20060000007".
    return QStringLiteral("12345678901-00R4M2006000%1").arg(i, 4, 10, QLatin1Char('0'));
}

// A workstation loading the files with a connection of its own, opened in its own
// thread, keeping what is stored already (as "vespo load" without --sostituisci).
struct Station
{
    // Shared by both stations and owned by the test function.
    const test::TestHome* home;
    QStringList paths;
    // Filled by run. The test reads results[i] as the outcome for paths[i].
    QList<RequestLoader::FileResult> results;

    // The connection is opened before ready is released, so both connections exist before either
    // loader starts. If opening fails, ready is still released so the main thread does not hang,
    // and the empty results then fail the size checks.
    void run(QSemaphore& ready, QSemaphore& go)
    {
        auto db = home->open();
        ready.release();
        go.acquire();
        if (!db)
            return;
        test::ScriptedDialogs dialogs;
        RunSettings settings;
        settings.home = home->path();
        const FileCommands commands;
        RequestLoader loader(*db, dialogs, settings, DebugLog(), commands);
        results = loader.load(paths, {});
    }
};

} // namespace

class TestLoadingConcurrency : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void init() { VESPO_REQUIRE_BACKEND(); }
    void twoWorkstationsLoadTheSameFiles();
};

// Both workstations load the same files at the same moment: each request is stored
// once, by one of them; the other keeps it.
void TestLoadingConcurrency::twoWorkstationsLoadTheSameFiles()
{
    test::TestHome home;
    QVERIFY(home.install());
    QFile in(QStringLiteral(REQUESTS_DIR "/12345678901-00R4M20060000103.xml"));
    QVERIFY(in.open(QIODevice::ReadOnly));
    const QByteArray request = in.readAll();
    QStringList paths;
    for (int i = 0; i < files; ++i) {
        const QString name = keyOf(i) + QStringLiteral(".xml");
        // Each copy of the sample gets its own code, so the 40 requests differ only by key.
        home.writeFile(name, QByteArray(request).replace("00R4M20060000103", keyOf(i).mid(12).toLatin1()));
        paths << home.file(name);
    }

    Station first{&home, paths, {}};
    Station second{&home, paths, {}};
    QSemaphore ready;
    QSemaphore go;
    std::thread a([&] { first.run(ready, go); });
    std::thread b([&] { second.run(ready, go); });
    // Waits until both connections are open, then lets both threads load at once.
    ready.acquire(2);
    go.release(2);
    a.join();
    b.join();
    QCOMPARE(first.results.size(), files);
    QCOMPARE(second.results.size(), files);

    auto db = home.open();
    // Any key stored more than once would appear in this result.
    QCOMPARE(test::rows(*db, QStringLiteral("SELECT CODICE_UNIVOCO FROM A_DATIGENERALI GROUP BY "
                                            "CODICE_UNIVOCO HAVING COUNT(*) > 1")),
             QStringList());
    for (int i = 0; i < files; ++i) {
        // The sample request yields one row in each table except A_OPERAZIONI, which gets two.
        for (const auto& [table, rows] :
             {std::pair{"A_DATIGENERALI", 1}, {"A_SOGGETTI", 1}, {"A_OPERAZIONI", 2}, {"B_SOGGETTI", 1}})
            QCOMPARE(test::rows(*db,
                                QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table) +
                                    QStringLiteral(" WHERE CODICE_UNIVOCO=?"),
                                {keyOf(i)}),
                     QStringList{QString::number(rows)});
        const QList<Outcome> outcomes{first.results[i].outcome, second.results[i].outcome};
        // Exactly one station stored each file and the other kept it. Both details are printed on
        // failure.
        QVERIFY2(outcomes.count(Outcome::Stored) == 1 && outcomes.count(Outcome::Kept) == 1,
                 qPrintable(keyOf(i) + QStringLiteral(": ") + first.results[i].detail + QLatin1Char(' ') +
                            second.results[i].detail));
    }
}

QTEST_GUILESS_MAIN(TestLoadingConcurrency)
#include "test_loading_concurrency.moc"
