/*
 * Runs the command-line "load" command on a freshly installed test home and compares its exact
 * standard output and exit code. One test takes the sample request through several stages: a first
 * load in a mixed batch, a repeat load that keeps the stored copy, a replacing load, and a
 * rejected pair of contradictory flags. It then repeats the loads through a list file. A
 * data-driven test changes one piece of the sample file, or its encoding or permissions, and
 * expects a single "<path>: <line>" answer. Both tests skip when TestHome reports a server
 * installation.
 */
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
    void fileLines_data();
    void fileLines();
};

void TestLoadCommand::loadKeepAndReplace()
{
    if (TestHome::onServer())
        QSKIP("the command runs on the installation's own database");
    TestHome home;
    QVERIFY(home.install());
    const QString request = QStringLiteral(REQUESTS_DIR "/12345678901-00R4M20060000103.xml");
    const QString envelope = QStringLiteral(REQUESTS_DIR "/DATICERT.XML");
    // Prepends "load" to the arguments, puts the command's stdout in *out, and returns its exit
    // code. Each call overwrites out, so every QCOMPARE sees only the latest run.
    const auto run = [&](const QStringList& args, QString* out) {
        const test::CliOutput o = test::runCli(home.path(), QStringList{QStringLiteral("load")} + args);
        *out = o.out;
        return o.code;
    };
    QString out;
    // A mixed batch gets one line per file, in argument order. The run ends Failed because the
    // second file is not a request, even though the first one was stored.
    QCOMPARE(run({request, envelope}, &out), int(Cli::Failed));
    QCOMPARE(out, request + QStringLiteral(": indagine 12345678901-00R4M20060000103 caricata\n") + envelope +
                      QStringLiteral(": non è una indagine\n"));
    // Without a flag, a request already in the database is kept and the run still ends Ok.
    QCOMPARE(run({request}, &out), int(Cli::Ok));
    QCOMPARE(out,
             request +
                 QStringLiteral(
                     ": indagine 12345678901-00R4M20060000103 già registrata: mantenuta quella esistente\n"));
    // --sostituisci overwrites the stored request. --non-allegare is passed along with it, so no
    // attachment step is involved.
    QCOMPARE(run({QStringLiteral("--sostituisci"), QStringLiteral("--non-allegare"), request}, &out),
             int(Cli::Ok));
    QCOMPARE(out, request + QStringLiteral(": indagine 12345678901-00R4M20060000103 sostituita\n"));
    // --allega and --non-allegare together end with the Usage code; the output is not checked.
    QCOMPARE(run({QStringLiteral("--allega"), QStringLiteral("--non-allegare"), request}, &out),
             int(Cli::Usage));

    // The paths of a list file, one per line, blank lines skipped, before those given as arguments.
    QTemporaryDir folder;
    const QString listFile = folder.filePath(QStringLiteral("elenco.txt"));
    QFile list(listFile);
    QVERIFY(list.open(QIODevice::WriteOnly));
    // The list holds the envelope, then the request, written with a CRLF, an empty line and an LF.
    // This checks that line ends are trimmed and blank lines skipped.
    list.write(QFile::encodeName(envelope) + "\r\n\n" + QFile::encodeName(request) + "\n");
    list.close();
    QCOMPARE(run({QStringLiteral("--da-file"), listFile, request}, &out), int(Cli::Failed));
    const QString kept =
        request + QStringLiteral(
                      ": indagine 12345678901-00R4M20060000103 già registrata: mantenuta quella esistente\n");
    // The list's paths come first and the argument request after them. The request, named twice,
    // is handled twice and kept both times; duplicates are not merged.
    QCOMPARE(out, envelope + QStringLiteral(": non è una indagine\n") + kept + kept);
    // A missing list file fails the run without writing anything to stdout.
    QCOMPARE(run({QStringLiteral("--da-file"), folder.filePath(QStringLiteral("manca.txt"))}, &out),
             int(Cli::Failed));
    QCOMPARE(out, QString());
}

// Each row's "from" bytes are replaced by "to" in the sample file. The "encoding" column also
// selects special handling: "UTF-16LE" re-encodes the file, and "000" removes all its permissions.
void TestLoadCommand::fileLines_data()
{
    // The main request file with one text replaced, as a file of that encoding.
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("line"); // after "<path>: "
    const QString loaded = QStringLiteral("indagine 12345678901-00R4M20060000103 caricata");
    // A non-numeric amount still loads (Ok). A note saying the field was left empty follows
    // "caricata; ".
    QTest::newRow("amount that is no number")
        << QByteArray("<IMPORTO>100.01</IMPORTO>") << QByteArray("<IMPORTO>abc</IMPORTO>")
        << QByteArray("UTF-8") << int(Cli::Ok)
        << loaded + QStringLiteral("; IMPORTO non numerico lasciato vuoto: abc");
    // A request code made only of spaces counts as missing, so the file is not loaded.
    QTest::newRow("request code of blanks")
        << QByteArray(">00R4M20060000103<") << QByteArray(">   <") << QByteArray("UTF-8") << int(Cli::Failed)
        << QStringLiteral("non caricato: manca il codice dell'indagine (CODICE_UNIVOCO_RICHIESTA)");
    // A leading space and a trailing tab around the code are trimmed, and the file loads as usual.
    QTest::newRow("blanks around the codes")
        << QByteArray(">00R4M20060000103<") << QByteArray("> 00R4M20060000103\t<") << QByteArray("UTF-8")
        << int(Cli::Ok) << loaded;
    // Inserts a second operator-code element before TERMINE_RISPOSTA. The duplicate does not stop
    // the load.
    QTest::newRow("operator code twice")
        << QByteArray("<TERMINE_RISPOSTA>")
        << QByteArray(
               "<CODICE_FISCALE_OPERATORE_FINANZIARIO>12345678901</CODICE_FISCALE_OPERATORE_FINANZIARIO>"
               "<TERMINE_RISPOSTA>")
        << QByteArray("UTF-8") << int(Cli::Ok) << loaded;
    // The XML declaration is switched to UTF-16 to match the re-encoding done in fileLines.
    QTest::newRow("UTF-16 with byte-order mark")
        << QByteArray("encoding=\"UTF-8\"") << QByteArray("encoding=\"UTF-16\"") << QByteArray("UTF-16LE")
        << int(Cli::Ok) << loaded;
    // Empty "from" and "to" leave the content unchanged; only the permissions are removed.
    QTest::newRow("permission denied")
        << QByteArray() << QByteArray() << QByteArray("000") << int(Cli::Failed)
        << QStringLiteral("file non leggibile (errore 70)");
}

void TestLoadCommand::fileLines()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QByteArray, encoding);
    QFETCH(int, code);
    QFETCH(QString, line);
    if (TestHome::onServer())
        QSKIP("the command runs on the installation's own database");
    TestHome home;
    QVERIFY(home.install());
    QFile in(QStringLiteral(REQUESTS_DIR "/12345678901-00R4M20060000103.xml"));
    QVERIFY(in.open(QIODevice::ReadOnly));
    QByteArray content = in.readAll();
    // Makes sure the substitution hits, so that a row whose "from" no longer appears in the sample
    // cannot quietly test the unmodified file.
    QVERIFY(from.isEmpty() || content.contains(from));
    content.replace(from, to);
    // Decodes the edited UTF-8 and writes QString's UTF-16 code units, two bytes per QChar, behind
    // the FF FE mark. For example, 3000 characters become 6002 bytes.
    if (encoding == "UTF-16LE") {
        const QString text = QString::fromUtf8(content);
        content =
            QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    }
    const QString path = home.file(QStringLiteral("richiesta.xml"));
    home.writeFile(QStringLiteral("richiesta.xml"), content);
    if (encoding == "000") {
        // Clears every permission bit. A user who can still read the file, such as root, cannot
        // test the error, so the row is skipped.
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
        if (QFileInfo(path).isReadable())
            QSKIP("the file stays readable for this user (root)");
    }
    const test::CliOutput o = test::runCli(home.path(), {QStringLiteral("load"), path});
    // The whole stdout must be exactly one line, the path followed by the row's expected text.
    QCOMPARE(o.out, path + QStringLiteral(": ") + line + QLatin1Char('\n'));
    QCOMPARE(o.code, code);
}

QTEST_GUILESS_MAIN(TestLoadCommand)
#include "test_load_command.moc"
