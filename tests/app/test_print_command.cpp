/*
 * Drives the print command through test::runCli on an installed TestHome holding two requests, and
 * reads each PDF back as text with the external pdftotext tool. init runs before every test slot,
 * so each case starts from a fresh installation; it skips when the home is on a server or
 * pdftotext is not found. The documents request is moved to a second operator that has a name in
 * TAB_EXTRA. That lets the operator filter be judged by which texts appear and which do not.
 * Refusals are checked by exit code, message, empty output and no PDF left behind.
 */
#include <QtTest>

#include <QProcess>
#include <QStandardPaths>

#include "CliRun.h"
#include "ResponseRequests.h"
#include "TestHome.h"

using namespace vespo;
using vespo::test::TestHome;
namespace r = vespo::test::responses;

// "vespo print": the detail of a request or a summary list as a PDF file, and its refusals.
class TestPrintCommand : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void init();
    void printed_data();
    void printed();
    void refused_data();
    void refused();

  private:
    std::unique_ptr<TestHome> m_home;
};

// QtTest calls this before each test slot, so m_home is rebuilt every time. It checks the four
// templates install puts under stampe, then seeds the requests the cases print.
void TestPrintCommand::init()
{
    if (TestHome::onServer())
        QSKIP("the command runs on the installation's own database");
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is needed to read the PDF files");
    m_home = std::make_unique<TestHome>();
    QVERIFY(m_home->install());
    // The template name is also the failure message, telling which one is missing.
    for (const char* name : {"V2RIC.html", "V2RISP.html", "V2RISN.html", "V2LISTA.html"})
        QVERIFY2(QFileInfo::exists(m_home->file(QStringLiteral("stampe/") + QString::fromLatin1(name))),
                 name);
    auto db = m_home->open();
    QVERIFY(r::addRequest(*db, r::negativeCode, QStringLiteral("1"), QVariant()));
    QVERIFY(r::addRequest(*db, r::documentsCode, QStringLiteral("4"), QVariant()));
    // Moves the documents request to operator 99999999999, so a list filtered on that operator
    // shows only it.
    QVERIFY(!db->exec(
        QStringLiteral("UPDATE A_DATIGENERALI SET CF_OPERATORE_FINANZIARIO=? WHERE CODICE_UNIVOCO=?"),
        {QStringLiteral("99999999999"), r::documentsCode}));
    // The CDF row gives that operator a name, which the filtered list title is expected to show
    // next to the code.
    QVERIFY(!db->exec(QStringLiteral("INSERT INTO TAB_EXTRA (TIPO, COD, DES) VALUES (?, ?, ?)"),
                      {QStringLiteral("CDF"), QStringLiteral("99999999999"), QStringLiteral("ALTRA BANCA")}));
}

// Every text must appear in the PDF and no absent text may; the arguments go between print and
// --pdf.
void TestPrintCommand::printed_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("absent");
    // A bare request code prints that request's detail, which must not mention the other request.
    QTest::newRow("dettaglio") << QStringList{r::documentsCode}
                               << QStringList{r::documentsCode, "Richiesta ULTERIORE DOCUMENTAZIONE"}
                               << QStringList{r::negativeCode};
    QTest::newRow("elenco") << QStringList{"--elenco", "da-rispondere"}
                            << QStringList{"LISTA SINTETICA INDAGINI DA ELABORARE", "(Tutte)",
                                           r::negativeCode, r::documentsCode}
                            << QStringList{};
    QTest::newRow("elenco di un operatore")
        << QStringList{"--elenco", "da-rispondere", "--operatore", "99999999999"}
        << QStringList{"Operatore: 99999999999 - ALTRA BANCA", r::documentsCode}
        << QStringList{r::negativeCode};
}

void TestPrintCommand::printed()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, absent);
    const QString path = m_home->file(QStringLiteral("stampa.pdf"));
    const auto o = test::runCli(m_home->path(), QStringList{QStringLiteral("print")} + arguments +
                                                    QStringList{QStringLiteral("--pdf"), path});
    QVERIFY2(o.code == int(Cli::Ok), qPrintable(o.err));
    // Standard output is the path in native separators, a tab and the page count; each case fits
    // on one page.
    QCOMPARE(o.out, QDir::toNativeSeparators(path) + QStringLiteral("\t1 pagine\n"));
    QProcess p;
    // -layout keeps the page layout, and "-" sends the text to standard output instead of a file.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(60000));
    // Blanks and line ends as single blanks: a title may wrap.
    const QString text = QString::fromUtf8(p.readAllStandardOutput())
                             .normalized(QString::NormalizationForm_KC)
                             .replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    for (const QString& expected : std::as_const(texts))
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" non in: ") + text));
    for (const QString& other : std::as_const(absent))
        QVERIFY2(!text.contains(other), qPrintable(other));
}

void TestPrintCommand::refused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    // An unknown code fails with a message saying nothing was printed.
    QTest::newRow("indagine sconosciuta") << QStringList{"NESSUNA", "--pdf", "x.pdf"} << int(Cli::Failed)
                                          << "L'indagine NESSUNA non esiste: nessuna stampa.";
    // The folder manca does not exist in the home, so writing the PDF fails.
    QTest::newRow("file non scrivibile")
        << QStringList{r::negativeCode, "--pdf", "manca/x.pdf"} << int(Cli::Failed) << "Errore PDF - Numero";
    // Both a missing --pdf and a code given together with --elenco are usage errors.
    QTest::newRow("senza --pdf") << QStringList{r::negativeCode} << int(Cli::Usage) << "Uso:";
    QTest::newRow("codice ed elenco")
        << QStringList{r::negativeCode, "--elenco", "chiuse", "--pdf", "x.pdf"} << int(Cli::Usage) << "Uso:";
    QTest::newRow("elenco sconosciuto") << QStringList{"--elenco", "tutte", "--pdf", "x.pdf"}
                                        << int(Cli::Usage) << "Elenco non valido: tutte";
}

void TestPrintCommand::refused()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, message);
    // Any .pdf argument is moved into the home folder, so the final check for x.pdf looks where
    // the command would have written.
    for (QString& argument : arguments)
        if (argument.endsWith(QLatin1String(".pdf")))
            argument = m_home->file(argument);
    const auto o = test::runCli(m_home->path(), QStringList{QStringLiteral("print")} + arguments);
    QCOMPARE(o.code, code);
    QVERIFY2(o.err.contains(message), qPrintable(o.err));
    QVERIFY(o.out.isEmpty());
    QVERIFY(!QFileInfo::exists(m_home->file(QStringLiteral("x.pdf"))));
}

QTEST_MAIN(TestPrintCommand)
#include "test_print_command.moc"
