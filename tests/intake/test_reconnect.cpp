/*
 * Checks that a request loading survives its database session being ended between two files. It
 * runs against the server backend only. A second connection reads the loader's backend process id,
 * then terminates that session from the progress callback when the second file begins. The loader
 * must still store both files, and its debug log must show the connection being reopened.
 */
#include <QtTest>

#include "DebugLog.h"
#include "FileCommands.h"
#include "RequestLoader.h"
#include "ScriptedDialogs.h"
#include "TestHome.h"

using namespace vespo;
using vespo::test::TestHome;

// A loading on the server whose connection the server drops between two files.
class TestReconnect : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void init();
    void droppedConnectionIsReopenedBetweenFiles();
};

void TestReconnect::init()
{
    VESPO_REQUIRE_BACKEND();
    if (!TestHome::onServer())
        QSKIP("server mode only");
}

void TestReconnect::droppedConnectionIsReopenedBetweenFiles()
{
    TestHome home;
    QVERIFY(home.install());
    auto db = home.open();
    // The second connection is unaffected by the termination; it is used both to end the session
    // and to count the stored rows.
    auto other = home.open();
    QVERIFY(db && other);
    // The PostgreSQL process id serving db's session, the one the loader uses.
    const int backend = test::rows(*db, QStringLiteral("SELECT pg_backend_pid()")).value(0).toInt();
    QVERIFY(backend > 0);

    RunSettings settings;
    settings.home = home.path();
    test::ScriptedDialogs dialogs;
    const FileCommands commands;
    const QString log = home.file(QStringLiteral("DebugList.txt"));
    RequestLoader loader(*db, dialogs, settings, DebugLog(log, true), commands);
    RequestLoader::Options options;
    bool dropped = false;
    options.progress = [&](int index, int, const QString&) {
        // As a server restart does: the loader's session ends after the first file
        // (waiting until it has ended).
        if (index == 1)
            dropped = !other->exec(QStringLiteral("SELECT pg_terminate_backend(?, 10000)"), {backend});
    };
    const QStringList files{QStringLiteral(REQUESTS_DIR "/12345678901-00R4M20060000103.xml"),
                            QStringLiteral(REQUESTS_DIR "/12345678901-00R4M20060000104.xml")};
    const auto results = loader.load(files, options);
    QVERIFY(dropped);
    QCOMPARE(results.size(), 2);
    for (const auto& result : results)
        QVERIFY2(result.outcome == RequestLoader::Outcome::Stored, qPrintable(result.detail));
    // Counted through other, so both rows must be committed where another session sees them.
    QCOMPARE(test::rows(*other, QStringLiteral("SELECT COUNT(*) FROM A_DATIGENERALI")),
             QStringList{QStringLiteral("2")});

    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray lines = file.readAll();
    // The two lines must be adjacent in the CRLF-separated log: the loss is noted and then the
    // reopening.
    QVERIFY(
        lines.contains(" Connessione al database persa: riapertura\r\n Connessione al database riaperta"));
}

QTEST_GUILESS_MAIN(TestReconnect)
#include "test_reconnect.moc"
