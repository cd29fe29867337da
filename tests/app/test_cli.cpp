/*
 * Runs the command-line front end through test::runCli on temporary program folders and checks
 * exit codes, standard output and standard error for init, list, codici, help and option parsing.
 * It also checks the first-start question through FirstStart::prepare with scripted dialogs. Each
 * test builds its own folder, either a QTemporaryDir or a TestHome installed first, so no state
 * passes between tests. Several tests run init or list again on the same folder. This proves that
 * a run leaves the installation usable and that init does not rewrite what already exists.
 */
#include <QtTest>

#include "CliRun.h"
#include "FirstStart.h"
#include "ProgramVersion.h"
#include "ScriptedDialogs.h"
#include "Startup.h"
#include "TestHome.h"

using namespace vespo;

// Each slot is a Qt Test case; a slot ending in _data supplies the rows for the slot with the same
// name minus the suffix, and QtTest runs that slot once per row.
class TestCli : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void initTwiceChangesNothing();
    void initCompletesWhatIsMissing_data();
    void initCompletesWhatIsMissing();
    void listPrintsTitlesAndRows();
    void listRefusesUnknownState();
    void codeTables_data();
    void codeTables();
    void commandsNeedAnInstallation();
    void unknownCommand();
    void helpAndOptions_data();
    void helpAndOptions();
    void firstStart_data();
    void firstStart();
};

// Init on a folder that does not exist yet must create the database, NEW_DIV.CSV and the help
// pages; a second init must report no changes and leave the database file's modification time as
// it was.
void TestCli::initTwiceChangesNothing()
{
    QTemporaryDir dir;
    // The home is a subfolder that does not exist yet, so init has to create the folder itself.
    const QString home = dir.filePath(QStringLiteral("vespo"));
    const test::CliOutput first = test::runCli(home, {QStringLiteral("init")});
    QCOMPARE(first.code, 0);
    QVERIFY(first.out.startsWith(QLatin1String("Installazione creata")));
    QVERIFY(QFile::exists(home + QStringLiteral("/DataBase/VESPOV2.sqlite")));
    QVERIFY(QFile::exists(home + QStringLiteral("/NEW_DIV.CSV")));
    QVERIFY(QFile::exists(home + QStringLiteral("/help/html/index.html")));
    // Taken before the second run, so any rewrite of the database, even with the same bytes, shows
    // up as a different time.
    const QDateTime modified = QFileInfo(home + QStringLiteral("/DataBase/VESPOV2.sqlite")).lastModified();

    const test::CliOutput second = test::runCli(home, {QStringLiteral("init")});
    QCOMPARE(second.code, 0);
    QVERIFY(second.out.contains(QLatin1String("nessuna modifica")));
    QCOMPARE(QFileInfo(home + QStringLiteral("/DataBase/VESPOV2.sqlite")).lastModified(), modified);
}

// Each row seeds one file in an empty folder before init. Rows with code 0 expect init to complete
// the installation around that file. Failing rows expect an error on standard error and no
// database file.
void TestCli::initCompletesWhatIsMissing_data()
{
    // What the folder holds before init: a file's content, or "->" and a link target.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("configuration only")
        << "configurazione.ini" << QByteArray("[opzioni]\nrfq=VESPO01000000\n") << 0
        << "Installazione completata in ";
    // An empty file at the database path is treated as something to complete, not as a broken
    // database.
    QTest::newRow("empty database file")
        << "DataBase/VESPOV2.sqlite" << QByteArray() << 0 << "Installazione completata in ";
    // The size 14 is passed explicitly because the literal starts with a zero byte; without it the
    // array would stop at its first character and be empty.
    QTest::newRow("garbage configuration")
        << "configurazione.ini" << QByteArray("\x00\x7f\xfe garbage \x01\x02", 14) << int(Cli::Failed)
        << "Configurazione non valida: il carattere 7";
    // Server_Conn holds only blanks next to a server name, and the row expects that key to be
    // refused by name.
    QTest::newRow("configuration without connection string")
        << "configurazione.ini"
        << QByteArray("[opzioni]\nrfq=VESPO000000X0\nServer_Nome=srv\nServer_Conn=  \n") << int(Cli::Failed)
        << "Configurazione non valida: la chiave Server_Conn";
    // The "->" prefix makes the body create a symbolic link to /dev/zero, which never ends, so
    // reading must stop at the 1 MB limit.
    QTest::newRow("configuration without end")
        << "configurazione.ini" << QByteArray("->/dev/zero") << int(Cli::Failed)
        << "Impossibile leggere il file di configurazione: il file "
           "supera la dimensione massima di 1 MB";
}

void TestCli::initCompletesWhatIsMissing()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(int, code);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(file);
    // mkpath creates any subfolder named in the row, such as DataBase for the database rows.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    // Rows starting with "->" create a symbolic link instead of a file; mid(2) drops the two
    // marker characters and leaves the link target.
    if (content.startsWith("->")) {
        QVERIFY(QFile::link(QString::fromUtf8(content.mid(2)), path));
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    const test::CliOutput init = test::runCli(dir.path(), {QStringLiteral("init")});
    QCOMPARE(init.code, code);
    // Success messages are looked for on standard output and failures on standard error; both
    // streams are printed if the check fails.
    QVERIFY2((code == 0 ? init.out : init.err).startsWith(message), qPrintable(init.out + init.err));
    if (code != 0) {
        // A refused init must not leave a half-made installation, judged by the database file at
        // the path Startup::databaseFile computes.
        QVERIFY(!QFile::exists(Startup::databaseFile(dir.path())));
        return;
    }
    // What was there is kept, and every command works on the completed installation.
    if (!content.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), content);
    }
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("NEW_DIV.CSV"))));
    const test::CliOutput list = test::runCli(dir.path(), {QStringLiteral("list")});
    QVERIFY2(list.code == 0, qPrintable(list.err));
    // A third run on the completed folder must find nothing left to add.
    const test::CliOutput again = test::runCli(dir.path(), {QStringLiteral("init")});
    QCOMPARE(again.code, 0);
    QVERIFY(again.out.contains(QLatin1String("nessuna modifica")));
}

// Four requests are inserted directly into A_DATIGENERALI. The default list must show only the
// three without a response date, in the order given, with a title row and a tab between columns.
void TestCli::listPrintsTitlesAndRows()
{
    test::TestHome home;
    QVERIFY(home.install());
    {
        // Scoped so the handle is released before runCli works on the same installation.
        auto db = home.open();
        const QString insert =
            QStringLiteral("INSERT INTO A_DATIGENERALI (CODICE_UNIVOCO, CF_OPERATORE_FINANZIARIO, "
                           "TIPO_RICHIESTA, INDAGINE_SINTESI, INDAGINE_DATARIC, DATA_RISPOSTA, "
                           "DIA_ESITO) VALUES (?, ?, ?, ?, ?, ?, ?)");
        const QDateTime received(QDate(2021, 3, 15), QTime(0, 0));
        // exec is expected to return an empty, false result when the statement succeeds, hence the
        // negation in each check.
        QVERIFY(!db->exec(insert,
                          {"01234567890-B", "01234567890", "1", "VERDI\tLUCA", received, QVariant(), ""}));
        // This request has no reception date, which the list prints as an empty column.
        QVERIFY(!db->exec(
            insert, {"01234567890-A", "01234567890", "3", "BIANCHI MARIO", QVariant(), QVariant(), ""}));
        QVERIFY(!db->exec(insert, {"99999999999-C", "99999999999", "1", "ALTRO", received, QVariant(), ""}));
        // Only this row has a response date, so it must be missing from the default list and
        // appear under --stato risposte.
        QVERIFY(
            !db->exec(insert, {"01234567890-D", "01234567890", "1", "RISPOSTA", received, "01/02/2021", ""}));
    }
    const test::CliOutput all = test::runCli(home.path(), {QStringLiteral("list")});
    QCOMPARE(all.code, 0);
    // The tab inside a subject name comes out as a blank, which keeps exactly one tab per column.
    QCOMPARE(all.out, QString("Codice\tTipo\tSoggetto Operazione\tData Ricezione\tScadenza\n"
                              "99999999999-C\t1\tALTRO\t15/03/2021\tnessuna\n"
                              "01234567890-A\t3\tBIANCHI MARIO\t\tnessuna\n"
                              "01234567890-B\t1\tVERDI LUCA\t15/03/2021\tnessuna\n"));

    const test::CliOutput filtered = test::runCli(
        home.path(), {QStringLiteral("list"), QStringLiteral("--operatore"), QStringLiteral("99999999999")});
    // Two lines: the title row and the single request of that operator.
    QCOMPARE(filtered.out.count(QLatin1Char('\n')), 2);

    const test::CliOutput answered = test::runCli(
        home.path(), {QStringLiteral("list"), QStringLiteral("--stato"), QStringLiteral("risposte")});
    QCOMPARE(answered.code, 0);
    // The answered list carries the response date as the second column, right after the code.
    QVERIFY(answered.out.contains(QLatin1String("01234567890-D\t01/02/2021\t1\tRISPOSTA\t15/03/2021\n")));
}

// A --stato value outside the accepted ones is a usage error with exit code Cli::Usage, not a
// failure.
void TestCli::listRefusesUnknownState()
{
    test::TestHome home;
    QVERIFY(home.install());
    const test::CliOutput o = test::runCli(
        home.path(), {QStringLiteral("list"), QStringLiteral("--stato"), QStringLiteral("tutte")});
    QCOMPARE(o.code, int(Cli::Usage));
    QVERIFY(o.err.contains(QLatin1String("Stato non valido")));
}

// Each row loads a semicolon-separated file into a code table through the codici command. T_RAMO
// starts with one row, so rows is the count left afterwards: equal to the loaded lines on success,
// still 1 when refused.
void TestCli::codeTables_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("rows"); // rows of T_RAMO afterwards
    // A lower-case table name and CRLF line ends are accepted. The load replaces the existing row,
    // leaving exactly the two loaded, and the apostrophe must be stored as data.
    QTest::newRow("loaded") << "t_ramo" << QByteArray("COD;DES\r\n01;AGRICOLTURA\r\n02;PESCA D'ALTURA\r\n")
                            << 0 << "T_RAMO: 2 righe caricate." << 2;
    // A line without a separator rejects the whole file: the count stays at 1, so not even the
    // valid first line is kept.
    QTest::newRow("malformed line") << "T_RAMO" << QByteArray("01;AGRICOLTURA\n02 PESCA\n") << 1
                                    << "Riga 2 non valida" << 1;
    QTest::newRow("empty code") << "T_RAMO" << QByteArray(";AGRICOLTURA\n") << 1 << "il primo campo è vuoto"
                                << 1;
    // A_DATIGENERALI is a real table but not a code table, so it is refused by name.
    QTest::newRow("unknown table") << "A_DATIGENERALI" << QByteArray("1;x\n") << 1 << "Tabella sconosciuta"
                                   << 1;
    // The last byte is not valid UTF-8 on its own; the row expects the file to load anyway, taken
    // as code page 1252, replacing the existing row.
    QTest::newRow("code page 1252") << "T_RAMO" << QByteArray("01;ATTIVIT\xC0\n") << 0 << "1 righe caricate"
                                    << 1;
}

void TestCli::codeTables()
{
    QFETCH(QString, table);
    QFETCH(QByteArray, content);
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(int, rows);
    test::TestHome home;
    QVERIFY(home.install());
    {
        auto db = home.open();
        // The existing row separates a replacing load from a refused one by the final count.
        QVERIFY(!db->exec(QStringLiteral("INSERT INTO T_RAMO (COD, DES) VALUES ('99', 'ESISTENTE')")));
    }
    home.writeFile(QStringLiteral("codici.csv"), content);
    const test::CliOutput o =
        test::runCli(home.path(), {QStringLiteral("codici"), table, home.file(QStringLiteral("codici.csv"))});
    QCOMPARE(o.code, code);
    // Output and error are joined because success messages and refusals go to different streams.
    QVERIFY2((o.out + o.err).contains(message), qPrintable(o.out + o.err));
    auto db = home.open();
    Query q = db->query(QStringLiteral("SELECT COUNT(*) FROM T_RAMO"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), rows);
    // Only the lower-case row loads the description with the apostrophe; the bound parameter finds
    // it unchanged.
    if (table == QLatin1String("t_ramo")) {
        Query apostrophe = db->query(QStringLiteral("SELECT COD FROM T_RAMO WHERE DES=?"),
                                     {QStringLiteral("PESCA D'ALTURA")});
        QVERIFY(apostrophe.next());
    }
}

// Without a configuration file, commands other than init stop with Cli::StartupFailed.
void TestCli::commandsNeedAnInstallation()
{
    QTemporaryDir dir;
    const test::CliOutput o = test::runCli(dir.path(), {QStringLiteral("list")});
    QCOMPARE(o.code, int(Cli::StartupFailed));
    QVERIFY(o.err.startsWith(QLatin1String("File di configurazione non trovato")));
}

// An unknown command is a usage error even in an empty folder, so it is refused before any
// installation check.
void TestCli::unknownCommand()
{
    QTemporaryDir dir;
    const test::CliOutput o = test::runCli(dir.path(), {QStringLiteral("carica")});
    QCOMPARE(o.code, int(Cli::Usage));
    QVERIFY(o.err.contains(QLatin1String("Comando sconosciuto: carica")));
}

// Rows give the arguments, the exit code, how standard output begins and what standard error
// contains; an empty err means standard error must stay empty.
void TestCli::helpAndOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out"); // what standard output begins with
    QTest::addColumn<QString>("err"); // what standard error contains
    QTest::newRow("help") << QStringList{"--help"} << 0 << "Uso: vespo [--home CARTELLA] [COMANDO]\n"
                          << "";
    QTest::newRow("one line per command")
        << QStringList{"--help"} << 0
        << "Uso: vespo [--home CARTELLA] [COMANDO]\n"
           "Senza comando si apre il programma.\n"
           "Comandi:\n"
           "  init                  crea o completa un'installazione nella cartella del programma\n"
           "  list                  elenca le indagini di uno stato\n"
        << "";
    // The first version line is built from ProgramVersion::package(), so the row follows the
    // package version.
    QTest::newRow("version") << QStringList{"--version"} << 0
                             << "vespo " + ProgramVersion::package() + "\nRelease 6.4 - 31 Gennaio 2022\n"
                             << "";
    // -h after a command prints that command's own usage line instead of the general one.
    QTest::newRow("command help") << QStringList{"load", "-h"} << 0
                                  << "Uso: vespo [--home CARTELLA] load [--sostituisci] "
                                     "[--allega|--non-allegare] FILE...\n"
                                  << "";
    // With no arguments runCli returns 2 and prints the usage on standard error.
    QTest::newRow("no command") << QStringList{} << 2 << ""
                                << "Uso: vespo";
    // --allega belongs to load, so list treats it as unknown and repeats the usage.
    QTest::newRow("option of another command") << QStringList{"list", "--allega"} << 2 << ""
                                               << "Opzione sconosciuta: --allega\nUso: vespo";
    QTest::newRow("missing value") << QStringList{"list", "--stato"} << 2 << ""
                                   << "L'opzione --stato vuole un valore";
    // The --name=value form is refused for a switch that takes no value.
    QTest::newRow("value for a switch") << QStringList{"load", "--allega=si", "x.xml"} << 2 << ""
                                        << "L'opzione --allega non vuole un valore";
}

void TestCli::helpAndOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QTemporaryDir dir;
    const test::CliOutput o = test::runCli(dir.path(), arguments);
    QCOMPARE(o.code, code);
    // An empty expected output skips the check; otherwise standard output only has to begin with
    // the text, so later lines are free.
    QVERIFY2(out.isEmpty() || o.out.startsWith(out), qPrintable(o.out));
    QVERIFY2(err.isEmpty() ? o.err.isEmpty() : o.err.contains(err), qPrintable(o.err));
    // Nothing was installed: help and wrong arguments do not start the program.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("configurazione.ini"))));
}

void TestCli::firstStart_data()
{
    QTest::addColumn<bool>("installed"); // init ran on the folder before
    QTest::addColumn<int>("answer");     // to the question, when it is asked
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("asked");
    // With an installation already there, the scripted answer is never used: no question is shown
    // and the result is Ready.
    QTest::newRow("installation there") << true << int(Answer::No) << int(FirstStart::Result::Ready) << false;
    // Declining must leave the folder without configuration, database or print templates.
    QTest::newRow("declined") << false << int(Answer::No) << int(FirstStart::Result::Declined) << true;
    QTest::newRow("accepted") << false << int(Answer::Yes) << int(FirstStart::Result::Ready) << true;
}

void TestCli::firstStart()
{
    QFETCH(bool, installed);
    QFETCH(int, answer);
    QFETCH(int, result);
    QFETCH(bool, asked);
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("vespo"));
    if (installed)
        QCOMPARE(test::runCli(home, {QStringLiteral("init")}).code, 0);
    test::ScriptedDialogs dialogs;
    // Set before prepare runs, so the question, if shown, gets this answer instead of waiting for
    // a user.
    dialogs.answer(Answer(answer));
    QCOMPARE(int(FirstStart::prepare(home, dialogs)), result);
    QCOMPARE(dialogs.shown.size(), asked ? 1 : 0);
    if (asked)
        QCOMPARE(dialogs.last().text,
                 QStringLiteral("La cartella del programma\r") + home +
                     QStringLiteral("\rnon contiene un'installazione.\r"
                                    "Crearla ora, con un database vuoto e i file del programma?"));
    // The three files exist exactly when the result is Ready, whether from an earlier init or an
    // accepted question.
    const bool ready = result == int(FirstStart::Result::Ready);
    QCOMPARE(QFile::exists(home + QStringLiteral("/configurazione.ini")), ready);
    QCOMPARE(QFile::exists(home + QStringLiteral("/DataBase/VESPOV2.sqlite")), ready);
    QCOMPARE(QFile::exists(home + QStringLiteral("/stampe/V2RIC.html")), ready);
}

QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
