/*
 * Checks how configuration is read. IniFile must follow its parsing rules,
 * Startup::readConfiguration must turn the options section into typed settings with lengths cut
 * and defaults applied, and DebugLog must mask passwords and keep its file open for the run.
 * Table-driven cases use Qt's pairs: each _data function declares columns and rows, and the
 * matching slot runs once per row, reading it with QFETCH.
 */
#include <QtTest>

#include "DebugLog.h"
#include "IniFile.h"
#include "Startup.h"

using namespace vespo;

class TestConfiguration : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void iniRules_data();
    void iniRules();
    void missingFileReadsEmpty();
    void rfqPositions_data();
    void rfqPositions();
    void cutsAndDefaults();
    void registryKeysOnlyWithPc();
    void passwordsAreMasked_data();
    void passwordsAreMasked();
    void debugLogStaysOpenForTheRun();
};

// Section and key match without case, values are trimmed, the first of two equal keys wins, and
// surrounding double quotes are dropped. A semicolon inside a value stays; only one at the start
// of a line makes a comment. Keys in another section are not seen, and \r\n line ends work. The
// parser itself cuts nothing: 400 characters come back whole, while readConfiguration cuts the
// same key to 300.
void TestConfiguration::iniRules_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("case of section and key") << "[OPZIONI]\nDEBUG=1\n"
                                             << "opzioni"
                                             << "debug"
                                             << "1";
    QTest::newRow("blanks around value") << "[opzioni]\n  debug =  1  \n"
                                         << "opzioni"
                                         << "debug"
                                         << "1";
    QTest::newRow("first occurrence wins") << "[opzioni]\nPC=a\nPC=b\n"
                                           << "opzioni"
                                           << "PC"
                                           << "a";
    QTest::newRow("quotes dropped") << "[opzioni]\nPC=\"x y\"\n"
                                    << "opzioni"
                                    << "PC"
                                    << "x y";
    QTest::newRow("semicolons stay") << "[opzioni]\nServer_Conn=DRIVER={x};PWD=a ; b\n"
                                     << "opzioni"
                                     << "Server_Conn"
                                     << "DRIVER={x};PWD=a ; b";
    QTest::newRow("other section") << "[connessione]\ndebug=1\n[opzioni]\n"
                                   << "opzioni"
                                   << "debug"
                                   << "";
    QTest::newRow("missing key") << "[opzioni]\n"
                                 << "opzioni"
                                 << "debug"
                                 << "";
    QTest::newRow("comment line") << "[opzioni]\n;debug=1\n"
                                  << "opzioni"
                                  << "debug"
                                  << "";
    QTest::newRow("windows line ends") << "[opzioni]\r\ndebug=1\r\n"
                                       << "opzioni"
                                       << "debug"
                                       << "1";
    QTest::newRow("400 characters") << "[opzioni]\nServer_Conn=" + QString(400, 'a') + "\n"
                                    << "opzioni"
                                    << "Server_Conn" << QString(400, 'a');
}

void TestConfiguration::iniRules()
{
    QFETCH(QString, text);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    // fromText parses a string, so no file is needed.
    QCOMPARE(IniFile::fromText(text).value(section, key), expected);
}

void TestConfiguration::missingFileReadsEmpty()
{
    // A file that does not exist reads as empty values instead of failing.
    IniFile ini(QStringLiteral("/nonexistent/configurazione.ini"));
    QVERIFY(!ini.exists());
    QCOMPARE(ini.value(QStringLiteral("opzioni"), QStringLiteral("rfq")), QString());
}

// The seventh and twelfth characters of rfq, counting from 1. For example, "xxxxxx0xxxxX" gives
// "0" and "X". Text too short for a position gives empty for that position.
void TestConfiguration::rfqPositions_data()
{
    QTest::addColumn<QString>("rfq");
    QTest::addColumn<QString>("seventh");
    QTest::addColumn<QString>("twelfth");
    QTest::newRow("local") << "VESPO01000000"
                           << "1"
                           << "0";
    QTest::newRow("connection string") << "xxxxxx0xxxxX"
                                       << "0"
                                       << "X";
    QTest::newRow("distributor mark") << "zzzzzz1zzzzA"
                                      << "1"
                                      << "A";
    QTest::newRow("shorter than 12") << "abcdef0"
                                     << "0"
                                     << "";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void TestConfiguration::rfqPositions()
{
    QFETCH(QString, rfq);
    QFETCH(QString, seventh);
    QFETCH(QString, twelfth);
    const auto c = Startup::readConfiguration(IniFile::fromText("[opzioni]\nrfq=" + rfq + "\n"));
    QCOMPARE(c.rfq7, seventh);
    QCOMPARE(c.rfq12, twelfth);
}

// Length cuts: the password goes from 14 characters to 10, the name from 25 to 20, and the
// connection from 310 to 300. A debug value that starts with 1 and goes on with letters still
// turns debug on. With no user configured, the user is "sa".
void TestConfiguration::cutsAndDefaults()
{
    const QString conn = QString(310, 'c');
    const auto c = Startup::readConfiguration(IniFile::fromText(
        "[opzioni]\nrfq=xxxxxx0xxxxX\ndebug=1abc\nServer_Password=12345678901234\nServer_Nome=" +
        QString(25, 'n') + "\nServer_Conn=" + conn + "\n"));
    QVERIFY(c.debug);
    QCOMPARE(c.serverPassword, QString("1234567890"));
    QCOMPARE(c.serverName, QString(20, 'n'));
    QCOMPARE(c.serverConnection, QString(300, 'c'));
    QCOMPARE(c.serverUser, QString("sa"));

    const auto defaults = Startup::readConfiguration(IniFile::fromText("[opzioni]\nrfq=xxxxxx0\ndebug=0\n"));
    QVERIFY(!defaults.debug);
    QCOMPARE(defaults.serverUser, QString("sa"));
    // With no password configured, a built-in default is used.
    QCOMPARE(defaults.serverPassword, QString("zq"));
    QCOMPARE(defaults.serverConnection, QString()); // read only in connection-string mode

    // These two keys replace the built-in default user and password.
    const auto configured = Startup::readConfiguration(IniFile::fromText(
        "[opzioni]\nServer_Utente_Predefinito=banca\nServer_Password_Predefinita=segreta\n"));
    QCOMPARE(configured.serverUser, QString("banca"));
    QCOMPARE(configured.serverPassword, QString("segreta"));
}

// PC counts only when it is non-blank after trimming. When it is blank, the PC-prefixed keys are
// not read at all. When it is set, their values are trimmed, so "  reg  " becomes "reg".
void TestConfiguration::registryKeysOnlyWithPc()
{
    const QString keys = QStringLiteral("PCODBC=  reg  \nPCUSER=u\nPCCF=cf\n");
    const auto without = Startup::readConfiguration(IniFile::fromText("[opzioni]\nPC=   \n" + keys));
    QCOMPARE(without.pc, QString(""));
    QCOMPARE(without.pcOdbc, QString());
    const auto with = Startup::readConfiguration(IniFile::fromText("[opzioni]\nPC= EXT \n" + keys));
    QCOMPARE(with.pc, QString("EXT"));
    QCOMPARE(with.pcOdbc, QString("reg"));
    QCOMPARE(with.pcCf, QString("cf"));
}

// The value after PWD or Password, matched without case, becomes *** up to the next semicolon. A
// braced value is masked whole, with "}}" standing for a literal brace inside it: in "{x;y}};z}"
// the last brace closes the value, so SERVER=h survives. The text after the value is kept, as with
// ";eto".
void TestConfiguration::passwordsAreMasked_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected");
    QTest::newRow("data source") << "dsn=VESPOV2; UID=sa; PWD=zq"
                                 << "dsn=VESPOV2; UID=sa; PWD=***";
    QTest::newRow("connection string") << " Ok extconn DRIVER={PostgreSQL Unicode};PWD=s3gr;eto;PORT=5432"
                                       << " Ok extconn DRIVER={PostgreSQL Unicode};PWD=***;eto;PORT=5432";
    QTest::newRow("braced") << "UID=a;Pwd={x;y}};z};SERVER=h"
                            << "UID=a;Pwd=***;SERVER=h";
    QTest::newRow("password keyword") << "Password=abc;User=x"
                                      << "Password=***;User=x";
    QTest::newRow("nothing to mask") << " Imposta dir"
                                     << " Imposta dir";
}

void TestConfiguration::passwordsAreMasked()
{
    QFETCH(QString, line);
    QFETCH(QString, expected);
    QCOMPARE(DebugLog::maskPasswords(line), expected);
}

void TestConfiguration::debugLogStaysOpenForTheRun()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DebugList.txt"));
    const auto read = [](const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // A disabled log must create no file at all, even after reset and write.
    DebugLog off(path, false);
    off.reset();
    off.write(QStringLiteral("niente"));
    QVERIFY(!QFile::exists(path));

    // An enabled log writes each line followed by \r\n.
    DebugLog log(path, true);
    log.reset();
    log.write(QStringLiteral("uno"));
    QCOMPARE(read(path), QByteArray("uno\r\n")); // on disk as soon as it is written
    // Opened once for the run, and shared by the copies: a line written after the
    // file was moved away still reaches it.
    const QString moved = dir.filePath(QStringLiteral("spostato.txt"));
    QVERIFY(QFile::rename(path, moved));
    // Writing works through a const copy, and the line is masked before it reaches the file.
    const DebugLog copy = log;
    copy.write(QStringLiteral("due PWD=segreto"));
    QCOMPARE(read(moved), QByteArray("uno\r\ndue PWD=***\r\n"));
    // Nothing is recreated at the old path: the copy wrote to the file it shares with the
    // original.
    QVERIFY(!QFile::exists(path));
}

QTEST_GUILESS_MAIN(TestConfiguration)
#include "test_configuration.moc"
