#include <QtTest>

#include "CliRun.h"
#include "TestHome.h"

using namespace vespo;
using vespo::test::TestHome;

class TestLoadCommand : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void loadKeepAndReplace();
};

void TestLoadCommand::loadKeepAndReplace()
{
    if (TestHome::onServer())
        QSKIP("the command runs on the installation's own database");
    TestHome home;
    QVERIFY(home.install());
    const QString request = QStringLiteral(REQUESTS_DIR "/12345678901-00R4M20060000103.xml");
    const QString envelope = QStringLiteral(REQUESTS_DIR "/DATICERT.XML");
    const auto run = [&](const QStringList& args, QString* out) {
        const test::CliOutput o = test::runCli(home.path(), QStringList{QStringLiteral("load")} + args);
        *out = o.out;
        return o.code;
    };
    QString out;
    QCOMPARE(run({request, envelope}, &out), int(Cli::Failed));
    QCOMPARE(out, request + QStringLiteral(": indagine 12345678901-00R4M20060000103 caricata\n") + envelope +
                      QStringLiteral(": non è una indagine\n"));
    QCOMPARE(run({request}, &out), int(Cli::Ok));
    QCOMPARE(out,
             request +
                 QStringLiteral(
                     ": indagine 12345678901-00R4M20060000103 già registrata: mantenuta quella esistente\n"));
    QCOMPARE(run({QStringLiteral("--sostituisci"), QStringLiteral("--non-allegare"), request}, &out),
             int(Cli::Ok));
    QCOMPARE(out, request + QStringLiteral(": indagine 12345678901-00R4M20060000103 sostituita\n"));
    QCOMPARE(run({QStringLiteral("--allega"), QStringLiteral("--non-allegare"), request}, &out),
             int(Cli::Usage));

    // The paths of a list file, one per line, blank lines skipped, before those given as arguments.
    QTemporaryDir folder;
    const QString listFile = folder.filePath(QStringLiteral("elenco.txt"));
    QFile list(listFile);
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write(QFile::encodeName(envelope) + "\r\n\n" + QFile::encodeName(request) + "\n");
    list.close();
    QCOMPARE(run({QStringLiteral("--da-file"), listFile, request}, &out), int(Cli::Failed));
    const QString kept =
        request + QStringLiteral(
                      ": indagine 12345678901-00R4M20060000103 già registrata: mantenuta quella esistente\n");
    QCOMPARE(out, envelope + QStringLiteral(": non è una indagine\n") + kept + kept);
    QCOMPARE(run({QStringLiteral("--da-file"), folder.filePath(QStringLiteral("manca.txt"))}, &out),
             int(Cli::Failed));
    QCOMPARE(out, QString());
}

QTEST_GUILESS_MAIN(TestLoadCommand)
#include "test_load_command.moc"
