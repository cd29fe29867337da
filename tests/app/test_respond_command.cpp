/*
 * Tests the respond command, which writes the XML answer file for one request and records the
 * answer in A_DATIGENERALI. init rebuilds an installed TestHome before every case with a positive
 * request and two added requests of types 1 and 4, then runs respond once with no arguments. The
 * private helpers wrap runCli with the command name, read one request's row through test::rows and
 * read a file's bytes. Cases compare the printed path, parts of the XML and the stored columns.
 * Refusals prove that neither the rows nor the folder changed.
 */
#include <QtTest>

#include "CliRun.h"
#include "ResponseRequests.h"
#include "TestHome.h"

using namespace vespo;
using vespo::test::TestHome;
namespace r = vespo::test::responses;

class TestRespondCommand : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void init();
    void positive();
    void negativeAndDocuments_data();
    void negativeAndDocuments();
    void refusals_data();
    void refusals();
    void checkedBeforeWriting();

  private:
    // Prepends the command name, so cases pass only its arguments.
    test::CliOutput respond(const QStringList& args)
    {
        return test::runCli(m_home->path(), QStringList{QStringLiteral("respond")} + args);
    }
    // Every column of the request's row as test::rows formats it; compared before and after a
    // refused run.
    QStringList row(const QString& code)
    {
        auto db = m_home->open();
        return test::rows(*db, QStringLiteral("SELECT * FROM A_DATIGENERALI WHERE CODICE_UNIVOCO=?"), {code});
    }
    // A file that cannot be opened reads as empty, so a missing file fails the content checks that
    // follow.
    QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    std::unique_ptr<TestHome> m_home;
};

void TestRespondCommand::init()
{
    if (TestHome::onServer())
        QSKIP("the command runs on the installation's own database");
    m_home = std::make_unique<TestHome>();
    QVERIFY(m_home->install());
    auto db = m_home->open();
    QVERIFY(r::addPositive(*db));
    QVERIFY(r::addRequest(*db, r::negativeCode, QStringLiteral("1"), QVariant()));
    QVERIFY(r::addRequest(*db, r::documentsCode, QStringLiteral("4"), QVariant()));
    // The first start refreshes the stored answers once: the rows compared are those after it.
    QCOMPARE(respond({}).code, int(Cli::Usage));
}

void TestRespondCommand::positive()
{
    const QString path = m_home->file(QStringLiteral("positiva.xml"));
    m_home->writeFile(QStringLiteral("positiva.xml"), "vecchio"); // the command line chose it: replaced
    const auto o = respond({r::positiveCode, path});
    QCOMPARE(o.code, int(Cli::Ok));
    QCOMPARE(o.out, path + QLatin1Char('\n'));
    const QByteArray xml = read(path);
    // The XML declaration must open the file, and the apostrophe in the account number is written
    // as it is.
    QVERIFY(xml.startsWith("<?xml version=\"1.0\"?>"));
    QVERIFY(xml.contains("<NUMERO_RAPPORTO>CC'001</NUMERO_RAPPORTO>"));
    auto db = m_home->open();
    // Both DATA_RISPOSTA and XML_CREATO hold today's date. The format string writes the date
    // twice, joined by the | that test::rows puts between columns; toString copies | as a literal.
    QCOMPARE(test::rows(*db,
                        QStringLiteral(
                            "SELECT DATA_RISPOSTA, XML_CREATO FROM A_DATIGENERALI WHERE CODICE_UNIVOCO=?"),
                        {r::positiveCode}),
             QStringList{QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy|dd/MM/yyyy"))});
}

void TestRespondCommand::negativeAndDocuments_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("answer"); // DATA_RISPOSTA|ESISTONO_RAPPORTI|ESISTONO_OEXTRA
    QTest::addColumn<QByteArray>("existence");
    // --data sets the stored response date, followed by the kind of answer in brackets.
    QTest::newRow("negative with date")
        << QStringList{QStringLiteral("--negativa"), QStringLiteral("--data"), QStringLiteral("05/03/2026")}
        << r::negativeCode << "05/03/2026 (Negativa)|0|0"
        << QByteArray("<ESISTENZA_RAPPORTI>0</ESISTENZA_RAPPORTI>");
    // Without --data no response date is stored, shown as <null>, yet ESISTONO_RAPPORTI is still
    // set to 1.
    QTest::newRow("documents without date")
        << QStringList{QStringLiteral("--documenti")} << r::documentsCode << "<null>|1|0"
        << QByteArray("<ESISTENZA_RAPPORTI>1</ESISTENZA_RAPPORTI>");
    // The --data=value form; the stored answer says Documenti and ESISTONO_RAPPORTI becomes 1,
    // while the XML of this type 1 request holds ESISTENZA_RAPPORTI 0.
    QTest::newRow("documents on a type 1 request")
        << QStringList{QStringLiteral("--documenti"), QStringLiteral("--data=05/03/2026")} << r::negativeCode
        << "05/03/2026 (Documenti)|1|0" << QByteArray("<ESISTENZA_RAPPORTI>0</ESISTENZA_RAPPORTI>");
}

void TestRespondCommand::negativeAndDocuments()
{
    QFETCH(QStringList, options);
    QFETCH(QString, code);
    QFETCH(QString, answer);
    QFETCH(QByteArray, existence);
    const QString path = m_home->file(QStringLiteral("risposta.xml"));
    const auto o = respond(options + QStringList{code, path});
    QCOMPARE(o.code, int(Cli::Ok));
    QCOMPARE(o.out, path + QLatin1Char('\n'));
    QVERIFY(read(path).contains(existence));
    auto db = m_home->open();
    QCOMPARE(test::rows(*db,
                        QStringLiteral(
                            "SELECT DATA_RISPOSTA, ESISTONO_RAPPORTI, ESISTONO_OEXTRA FROM A_DATIGENERALI "
                            "WHERE CODICE_UNIVOCO=?"),
                        {code}),
             QStringList{answer});
}

// Each row is a refused run; the body swaps FILE and any .xml argument for paths in the home
// folder.
void TestRespondCommand::refusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    const QString file = QStringLiteral("FILE"); // replaced by a path in the program folder
    // A plain respond on a request without a stored positive answer is refused.
    QTest::newRow("no positive answer") << QStringList{r::negativeCode, file} << int(Cli::Failed)
                                        << "NON è stata registrata una risposta positiva";
    QTest::newRow("unknown code") << QStringList{QStringLiteral("01234567890-NESSUNA"), file}
                                  << int(Cli::Failed) << "Indagine non trovata: 01234567890-NESSUNA";
    // The folder manca does not exist in the home, so the file cannot be written.
    QTest::newRow("folder missing") << QStringList{QStringLiteral("--negativa"), QStringLiteral("--data"),
                                                   QStringLiteral("05/03/2026"), r::negativeCode,
                                                   QStringLiteral("manca/r.xml")}
                                    << int(Cli::Failed) << "non esiste";
    QTest::newRow("two kinds") << QStringList{QStringLiteral("--negativa"), QStringLiteral("--documenti"),
                                              r::negativeCode, file}
                               << int(Cli::Usage) << "Uso:";
    // The day does not exist in that month, so the date check refuses it as a usage error.
    QTest::newRow("bad date") << QStringList{QStringLiteral("--negativa"), QStringLiteral("--data"),
                                             QStringLiteral("31/02/2026"), r::negativeCode, file}
                              << int(Cli::Usage) << "Data non valida";
    // --data alone, on a positive answer, is a usage error.
    QTest::newRow("date of a positive answer")
        << QStringList{QStringLiteral("--data"), QStringLiteral("05/03/2026"), r::positiveCode, file}
        << int(Cli::Usage) << "Uso:";
    QTest::newRow("no file") << QStringList{r::positiveCode} << int(Cli::Usage) << "Uso:";
    // The positive request has a check problem, the one checkedBeforeWriting reports, so strict
    // mode refuses it.
    QTest::newRow("strict check with problems")
        << QStringList{QStringLiteral("--rigoroso"), r::positiveCode, file} << int(Cli::Failed)
        << "(--rigoroso)";
}

void TestRespondCommand::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    for (QString& arg : args)
        if (arg == QLatin1String("FILE") || arg.endsWith(QLatin1String(".xml")))
            arg = m_home->file(arg == QLatin1String("FILE") ? QStringLiteral("r.xml") : arg);
    // Rows of both requests the refusals could touch, read before the run.
    const QStringList before = row(r::negativeCode) + row(r::positiveCode);
    const auto o = respond(args);
    QCOMPARE(o.code, exitCode);
    QCOMPARE(o.out, QString());
    QVERIFY2(o.err.contains(message), qPrintable(o.err));
    QCOMPARE(row(r::negativeCode) + row(r::positiveCode), before);
    // A refused run must leave no XML file in the home folder.
    QCOMPARE(QDir(m_home->path()).entryList({QStringLiteral("*.xml")}), QStringList());
}

void TestRespondCommand::checkedBeforeWriting()
{
    // The positive answer has a VAT number that is none: told, and written anyway.
    auto o = respond({r::positiveCode, m_home->file(QStringLiteral("positiva.xml"))});
    QCOMPARE(o.code, int(Cli::Ok));
    // The problem names the request, the subject and the value r::companyVat; it goes to standard
    // error while the command still exits Ok.
    QVERIFY2(o.err.contains(r::positiveCode +
                            QStringLiteral(" - Errore - soggetto 09876543210: la partita IVA "
                                           "deve essere di 11 cifre: ") +
                            r::companyVat),
             qPrintable(o.err));
    // A negative answer without problems passes the strict check.
    o = respond({QStringLiteral("--rigoroso"), QStringLiteral("--negativa"), r::negativeCode,
                 m_home->file(QStringLiteral("negativa.xml"))});
    QCOMPARE(o.code, int(Cli::Ok));
    // Strict mode with no problems leaves standard error empty.
    QCOMPARE(o.err, QString());
}

QTEST_GUILESS_MAIN(TestRespondCommand)
#include "test_respond_command.moc"
