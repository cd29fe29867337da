/*
 * Tests respond-negative, which writes negative answers for several requests into one folder. It
 * writes one file per request, or with --accorpa one merged file per group. init installs a fresh
 * TestHome before every case with three requests, one given structure code 12345, and creates the
 * risposte output folder. The answers helper lists each request code with its stored response
 * date, ordered by code, as the record of what a run changed.
 */
#include <QtTest>

#include "CliRun.h"
#include "ResponseRequests.h"
#include "TestHome.h"

using namespace vespo;
using vespo::test::TestHome;
namespace r = vespo::test::responses;

// "respond-negative": the negative run without a window, single or merged files.
class TestRespondNegativeCommand : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void init();
    void singleFiles();
    void mergedFiles();
    void usage();
    void strictLeavesOutRequestsWithProblems();

  private:
    // Prepends the command name, so cases pass only its arguments.
    test::CliOutput run(const QStringList& args)
    {
        return test::runCli(m_home->path(), QStringList{QStringLiteral("respond-negative")} + args);
    }
    // One entry per request as code|response date, with <null> where none is stored.
    QStringList answers()
    {
        auto db = m_home->open();
        return test::rows(*db, QStringLiteral("SELECT CODICE_UNIVOCO, DATA_RISPOSTA FROM A_DATIGENERALI "
                                              "ORDER BY CODICE_UNIVOCO"));
    }
    // Today in the day/month/year form used for stored response dates.
    QString today() const { return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")); }

    std::unique_ptr<TestHome> m_home;
    QString m_folder;
};

void TestRespondNegativeCommand::init()
{
    if (TestHome::onServer())
        QSKIP("the command runs on the installation's own database");
    m_home = std::make_unique<TestHome>();
    QVERIFY(m_home->install());
    {
        auto db = m_home->open();
        QVERIFY(r::addRequest(*db, r::negativeCode, QStringLiteral("1"), QVariant()));
        QVERIFY(r::addRequest(*db, r::documentsCode, QStringLiteral("4"), QVariant()));
        // Another structure: a file of its own when merged.
        QVERIFY(r::addRequest(*db, QStringLiteral("01234567890-NEG-0004"), QStringLiteral("1"), QVariant()));
        // Structure code 12345 puts this request in the GDF file when merged; the other two go to
        // the ADE-S01 file.
        QVERIFY(!db->exec(QStringLiteral("UPDATE A_DATIGENERALI SET CODICE_STRUTTURA_RICHIEDENTE=? WHERE "
                                         "CODICE_UNIVOCO=?"),
                          {QStringLiteral("12345"), QStringLiteral("01234567890-NEG-0004")}));
    }
    m_folder = m_home->file(QStringLiteral("risposte"));
    QVERIFY(QDir().mkpath(m_folder));
}

void TestRespondNegativeCommand::singleFiles()
{
    // One unknown code among known ones: the known ones are still answered.
    const auto o = run({m_folder, r::negativeCode, QStringLiteral("01234567890-NESSUNA"), r::documentsCode});
    QCOMPARE(o.code, int(Cli::Failed)); // one unknown, the others answered
    const QString negative = m_folder + QLatin1Char('/') + r::negativeCode + QStringLiteral("_RISPOSTA.xml");
    const QString documents =
        m_folder + QLatin1Char('/') + r::documentsCode + QStringLiteral("_RISPOSTA.xml");
    // One line per written file: the path, a tab and the request code, in the order the codes were
    // given.
    QCOMPARE(o.out, negative + QLatin1Char('\t') + r::negativeCode + QLatin1Char('\n') + documents +
                        QLatin1Char('\t') + r::documentsCode + QLatin1Char('\n'));
    QVERIFY2(o.err.contains(QStringLiteral("01234567890-NESSUNA")), qPrintable(o.err));
    QVERIFY(QFile::exists(negative) && QFile::exists(documents));
    // The third request was not named, so it stays unanswered; the kind in brackets follows the
    // request type.
    QCOMPARE(answers(),
             (QStringList{r::documentsCode + QLatin1Char('|') + today() + QStringLiteral(" (Documenti)"),
                          r::negativeCode + QLatin1Char('|') + today() + QStringLiteral(" (Negativa)"),
                          QStringLiteral("01234567890-NEG-0004|<null>")}));
}

void TestRespondNegativeCommand::mergedFiles()
{
    // Merged file names end with today's date as yyyyMMdd.
    const QString day = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    const auto o = run({QStringLiteral("--accorpa"), m_folder, r::negativeCode, r::documentsCode,
                        QStringLiteral("01234567890-NEG-0004")});
    QCOMPARE(o.code, int(Cli::Ok));
    const QString ade = m_folder + QStringLiteral("/01234567890-ADE-S01-") + day + QStringLiteral(".xml");
    const QString gdf = m_folder + QStringLiteral("/01234567890-GDF-12345-") + day + QStringLiteral(".xml");
    // Each merged line lists the file path and then its request codes, each after a tab.
    QCOMPARE(o.out, ade + QLatin1Char('\t') + r::documentsCode + QLatin1Char('\t') + r::negativeCode +
                        QLatin1Char('\n') + gdf + QStringLiteral("\t01234567890-NEG-0004\n"));
    QFile file(ade);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray xml = file.readAll();
    // The ADE file holds the two requests, so the total is 2 and a second progressive number is
    // present.
    QVERIFY(xml.contains("<TOTALE_INDAGINI>2</TOTALE_INDAGINI>"));
    QVERIFY(xml.contains("<PROGRESSIVO_INDAGINE>2</PROGRESSIVO_INDAGINE>"));
    // Every request, including the one in the GDF file, now has a response date.
    QCOMPARE(answers().filter(QStringLiteral("<null>")), QStringList());
}

void TestRespondNegativeCommand::usage()
{
    // A folder with no codes is a usage error.
    QCOMPARE(run({m_folder}).code, int(Cli::Usage));
    // A missing folder fails, and all three requests stay unanswered.
    const auto o = run({m_home->file(QStringLiteral("manca")), r::negativeCode});
    QCOMPARE(o.code, int(Cli::Failed));
    QVERIFY(o.err.contains(QStringLiteral("Cartella non trovata")));
    QCOMPARE(answers().filter(QStringLiteral("<null>")).size(), 3);
}

void TestRespondNegativeCommand::strictLeavesOutRequestsWithProblems()
{
    {
        auto db = m_home->open();
        // Gives the negative request's subject a birth date that the check reports as a warning.
        QVERIFY(!db->exec(QStringLiteral("UPDATE A_SOGGETTI SET DATA_NASCITA=? WHERE CODICE_UNIVOCO=?"),
                          {QStringLiteral("30022000"), r::negativeCode}));
    }
    // In strict mode the request with a warning is left out while the other is answered, and the
    // exit code is Failed.
    const auto o = run({QStringLiteral("--rigoroso"), m_folder, r::negativeCode, r::documentsCode});
    QCOMPARE(o.code, int(Cli::Failed));
    const QString documents =
        m_folder + QLatin1Char('/') + r::documentsCode + QStringLiteral("_RISPOSTA.xml");
    QCOMPARE(o.out, documents + QLatin1Char('\t') + r::documentsCode + QLatin1Char('\n'));
    // The warning names the request and the subject's tax code, and a second line says no answer
    // was made for it.
    QVERIFY2(o.err.contains(r::negativeCode + QStringLiteral(" - Avviso - soggetto RSSMRA80A01H501U: ")),
             qPrintable(o.err));
    QVERIFY2(o.err.contains(QStringLiteral("Risposta non creata per ") + r::negativeCode), qPrintable(o.err));
    QCOMPARE(answers(),
             (QStringList{r::documentsCode + QLatin1Char('|') + today() + QStringLiteral(" (Documenti)"),
                          r::negativeCode + QStringLiteral("|<null>"),
                          QStringLiteral("01234567890-NEG-0004|<null>")}));
}

QTEST_GUILESS_MAIN(TestRespondNegativeCommand)
#include "test_respond_negative_command.moc"
