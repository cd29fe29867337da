/*
 * Tests of ReportPrinter: the template chosen for a request's detail report, the values filled in,
 * the summary list by request state and operator, and the PDF written from a report. Each test
 * prints through writePdf and reads the file back with pdftotext and pdfinfo, checking words and
 * page counts. init installs a fresh home with three requests, and the tests add more rows as they
 * need them. A fixed print date keeps the footer text predictable.
 */
#include <QtTest>

#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>

#include "IniFile.h"
#include "ReportData.h"
#include "ReportPrinter.h"
#include "ReportTemplate.h"
#include "ResponseRequests.h"
#include "Startup.h"
#include "TestHome.h"

using namespace vespo;
using vespo::test::TestHome;
namespace r = vespo::test::responses;

namespace {

// Passed to every ReportPrinter so that the "Stampato il" footer shows a known day.
const QDate printDate(2026, 3, 7);

// The text of a PDF as pdftotext gives it, ligatures and the like undone.
QString pdfText(const QString& path)
{
    QProcess p;
    // -layout keeps the columns on their lines, and "-" sends the text to standard output.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // Waits up to a minute; on failure a marker text is returned, so the contains() checks fail
    // and print it.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext non riuscito>");
    // Compatibility normalization turns ligature characters back into separate letters.
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

int pdfPages(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    if (!p.waitForFinished(60000))
        return -1;
    const QString info = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    const auto match = pages.match(info);
    // Returns -1 when pdfinfo does not finish or prints no page count, which then fails the
    // comparison with the printer's count.
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// A copy for a person to look at, when VESPO_SCREENS names a folder.
void keepForReview(const QString& path, const QString& name)
{
    const QString folder = qEnvironmentVariable("VESPO_SCREENS");
    if (folder.isEmpty())
        return;
    const QString copy = QDir(folder).filePath(name);
    // Any earlier copy is removed first, since QFile::copy does not overwrite an existing file.
    QFile::remove(copy);
    QFile::copy(path, copy);
}

} // namespace

// The reports: which template a request takes, the values the templates print, one
// list entry per request, and the PDF's text and pages.
class TestReportPrinting : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase();
    void init();
    void detail_data();
    void detail();
    void unknownRequest();
    void summaryList_data();
    void summaryList();
    void longListPages();
    void unwritableFile();
    void templateFolderWins();
    void pdfFolder_data();
    void pdfFolder();

  private:
    // exec returns an error that is empty on success. A failing QVERIFY2 shows the SQL and returns
    // from this helper only.
    void exec(const QString& sql, const QVariantList& params = {})
    {
        QVERIFY2(!m_db->exec(sql, params), qPrintable(sql));
    }
    void addSubjects(const QString& code, int count);
    void addTransactions(const QString& code, int count);

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<Database> m_db;
};

void TestReportPrinting::initTestCase()
{
    // A QSKIP in initTestCase skips every test of the class.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        QSKIP("pdftotext and pdfinfo (poppler-utils) are needed to read the PDF files");
}

void TestReportPrinting::init()
{
    VESPO_REQUIRE_BACKEND();
    m_home = std::make_unique<TestHome>();
    QVERIFY(m_home->install());
    m_db = m_home->open();
    QVERIFY(r::addPositive(*m_db));
    exec(QStringLiteral(
             "UPDATE A_DATIGENERALI SET ESISTONO_RAPPORTI=?, ESISTONO_OEXTRA=? WHERE CODICE_UNIVOCO=?"),
         {QStringLiteral("1"), QVariant(), r::positiveCode});
    // r::addRequest takes a code, a value and an answer date; the documents request gets a Null
    // date.
    QVERIFY(r::addRequest(*m_db, r::negativeCode, QStringLiteral("3"), QStringLiteral("02/03/2026")));
    QVERIFY(r::addRequest(*m_db, r::documentsCode, QStringLiteral("2"), QVariant()));
    // This amount is expected in the detail as "1.234.567,50": dots between thousands and two
    // decimals after a comma.
    exec(QStringLiteral("UPDATE A_OPERAZIONI SET IMPORTO=?, DIVISA=? WHERE CODICE_UNIVOCO=?"),
         {1234567.5, QStringLiteral("EUR"), r::documentsCode});
}

void TestReportPrinting::addSubjects(const QString& code, int count)
{
    // Subject i gets the fiscal code "CF" followed by i padded to 14 digits (i = 3 gives
    // CF00000000000003) and the names NOME3 and COGNOME3.
    for (int i = 0; i < count; ++i)
        QVERIFY(r::insert(*m_db, QStringLiteral("A_SOGGETTI"),
                          {{QStringLiteral("CODICE_UNIVOCO"), code},
                           {QStringLiteral("TIPO"), QStringLiteral("PF")},
                           {QStringLiteral("CF"), QStringLiteral("CF%1").arg(i, 14, 10, QLatin1Char('0'))},
                           {QStringLiteral("PIVA"), QString()},
                           {QStringLiteral("NOME"), QStringLiteral("NOME%1").arg(i)},
                           {QStringLiteral("COGNOME"), QStringLiteral("COGNOME%1").arg(i)}}));
}

void TestReportPrinting::addTransactions(const QString& code, int count)
{
    // Transaction i gets investigation code i + 10 and amount 10 * i, so 100 rows run from code 10
    // to code 109.
    for (int i = 0; i < count; ++i)
        QVERIFY(r::insert(*m_db, QStringLiteral("A_OPERAZIONI"),
                          {{QStringLiteral("CODICE_UNIVOCO"), code},
                           {QStringLiteral("CODICE_INDAGINE"), QStringLiteral("%1").arg(i + 10)},
                           {QStringLiteral("IMPORTO"), 10.0 * i}}));
}

void TestReportPrinting::detail_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<QStringList>("texts");
    // Italian amounts and dates, the kind of request (P1), the requested and the answered subjects.
    QTest::newRow("senza risposta") << r::documentsCode << "V2RIC.html"
                                    << QStringList{"Indagine su OPERAZIONI",
                                                   "01/02/2026",
                                                   "Direzione Provinciale di Roma",
                                                   "ROSSI MARIO",
                                                   "RSSMRA80A01H501U",
                                                   "1.234.567,50",
                                                   "10/02/2024",
                                                   "Bonifico",
                                                   "Risposta non ancora registrata"};
    QTest::newRow("risposta positiva") << r::positiveCode << "V2RISP.html"
                                       << QStringList{"Indagine su SOGGETTI",
                                                      "01/03/2026",
                                                      "L'ALBERO S.R.L.",
                                                      "0987'6543210",
                                                      "CC'001",
                                                      "1.000,50",
                                                      "250,00",
                                                      "1.500,00",
                                                      "12,35",
                                                      "10/05/2015",
                                                      "BIANCHI LAURA",
                                                      "Operazione 2",
                                                      "300,00"};
    QTest::newRow("risposta negativa")
        << r::negativeCode << "V2RISN.html"
        << QStringList{"Indagine su SOGGETTI/OPERAZIONI", "02/03/2026", "Risposta NEGATIVA", "ROSSI MARIO"};
}

void TestReportPrinting::detail()
{
    QFETCH(QString, code);
    QFETCH(QString, templateName);
    QFETCH(QStringList, texts);
    const ReportPrinter printer(*m_db, m_home->path(), printDate);
    const ReportPrinter::Prepared prepared = printer.detail(code);
    QVERIFY(!prepared.error);
    QVERIFY(prepared.report);
    // The template follows the request: V2RIC without an answer, V2RISP for a positive one, V2RISN
    // for a negative one.
    QCOMPARE(prepared.report->templateName, templateName);
    // The suggested file name is INDAGINE_ followed by the request code.
    QCOMPARE(printer.pdfFileName(*prepared.report),
             QStringLiteral("INDAGINE_") + code + QStringLiteral(".pdf"));

    const QString path = m_home->file(QStringLiteral("dettaglio.pdf"));
    int pages = 0;
    // writePdf returns an error or nothing, and stores the number of pages it wrote.
    const auto error = printer.writePdf(*prepared.report, path, &pages);
    QVERIFY2(!error, error ? qPrintable(error->text) : "");
    // The page count the printer reports must match the one pdfinfo reads from the file.
    QCOMPARE(pdfPages(path), pages);
    keepForReview(path, templateName + QStringLiteral(".pdf"));
    const QString text = pdfText(path);
    QVERIFY2(text.contains(QStringLiteral("Indagine ") + code), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Stampato il 07/03/2026")));
    QVERIFY(text.contains(QStringLiteral("Pagina 1")));
    // Each expected text must appear somewhere in the page text, in any order.
    for (const QString& expected : std::as_const(texts))
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" non in:\n") + text));
}

void TestReportPrinting::unknownRequest()
{
    const ReportPrinter::Prepared prepared =
        ReportPrinter(*m_db, m_home->path(), printDate).detail(QStringLiteral("NESSUNA"));
    // An unknown code gives neither a report nor an error, so a caller can tell a missing request
    // from a failure.
    QVERIFY(!prepared.report);
    QVERIFY(!prepared.error);
}

void TestReportPrinting::summaryList_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("operatorCode");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("codes");
    // ToAnswer with no operator lists the documents request and the other operator's request.
    // Naming an operator keeps only that operator's own. Closed lists the two answered requests.
    QTest::newRow("da elaborare, tutte")
        << int(RequestState::ToAnswer) << QString() << "LISTA SINTETICA INDAGINI DA ELABORARE (Tutte)"
        << QStringList{r::documentsCode, QStringLiteral("99999999999-ALTRO-1")};
    QTest::newRow("da elaborare, un operatore")
        << int(RequestState::ToAnswer) << QStringLiteral("01234567890")
        << "LISTA SINTETICA INDAGINI DA ELABORARE Operatore: 01234567890 - BANCA DI PROVA S.P.A."
        << QStringList{r::documentsCode};
    QTest::newRow("diagnosticate") << int(RequestState::Closed) << QString()
                                   << "LISTA SINTETICA INDAGINI DIAGNOSTICATE (Tutte)"
                                   << QStringList{r::positiveCode, r::negativeCode};
}

void TestReportPrinting::summaryList()
{
    QFETCH(int, state);
    QFETCH(QString, operatorCode);
    QFETCH(QString, title);
    QFETCH(QStringList, codes);
    // Ten subjects and a hundred transactions print ten subject lines, in one entry.
    addSubjects(r::documentsCode, 10);
    addTransactions(r::documentsCode, 100);
    // A request of another operator, whose operator code is changed so the filter by operator has
    // something to leave out.
    QVERIFY(r::addRequest(*m_db, QStringLiteral("99999999999-ALTRO-1"), QStringLiteral("1"), QVariant()));
    exec(QStringLiteral("UPDATE A_DATIGENERALI SET CF_OPERATORE_FINANZIARIO=? WHERE CODICE_UNIVOCO=?"),
         {QStringLiteral("99999999999"), QStringLiteral("99999999999-ALTRO-1")});

    SessionState list;
    list.current = RequestState(state);
    list.operatorCode = operatorCode;
    list.operatorName = operatorCode.isEmpty() ? QString() : QStringLiteral("BANCA DI PROVA S.P.A.");
    const ReportPrinter printer(*m_db, m_home->path(), printDate);
    const ReportPrinter::Report report = printer.summary(list);
    // The list type value is the state's number plus one.
    QCOMPARE(report.values.value(QStringLiteral("PTIPOLISTA")).toString(), QString::number(state + 1));
    const QString path = m_home->file(QStringLiteral("elenco.pdf"));
    QVERIFY(!printer.writePdf(report, path));
    keepForReview(path, QStringLiteral("V2LISTA-%1.pdf").arg(QTest::currentDataTag()));
    const QString text = pdfText(path);
    QString simplified = text;
    // Blanks and line breaks are collapsed, since the layout may spread or break the title.
    simplified.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    QVERIFY2(simplified.contains(title), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Totale indagini: ") + QString::number(codes.size())));
    for (const QString& code :
         {r::positiveCode, r::negativeCode, r::documentsCode, QStringLiteral("99999999999-ALTRO-1")})
        QCOMPARE(text.count(code), codes.contains(code) ? 1 : 0);
    // Each request's subject once, whatever the number of its transactions.
    QCOMPARE(text.count(QStringLiteral("ROSSI MARIO")), codes.size());
    if (codes.contains(r::documentsCode)) {
        // The ten added subjects print as "COGNOMEn NOMEn", giving ten matches despite the hundred
        // transactions.
        QCOMPARE(text.count(QRegularExpression(QStringLiteral("COGNOME\\d+ NOME\\d+"))), 10);
    }
}

void TestReportPrinting::longListPages()
{
    // The 120 inserts go in one transaction; commit returns an error that is empty on success.
    Transaction t(*m_db);
    for (int i = 0; i < 120; ++i)
        QVERIFY(r::addRequest(*m_db, QStringLiteral("01234567890-LUNGA-%1").arg(i, 3, 10, QLatin1Char('0')),
                              QStringLiteral("1"), QVariant()));
    QVERIFY(!t.commit());
    const ReportPrinter printer(*m_db, m_home->path(), printDate);
    const QString path = m_home->file(QStringLiteral("lunga.pdf"));
    int pages = 0;
    QVERIFY(!printer.writePdf(printer.summary(SessionState()), path, &pages));
    // More than five pages, so page breaks are exercised.
    QVERIFY2(pages > 5, qPrintable(QString::number(pages)));
    QCOMPARE(pdfPages(path), pages);
    const QString text = pdfText(path);
    QVERIFY(text.contains(QStringLiteral("Pagina ") + QString::number(pages)));
    // The 120 added requests plus one of init's requests, 121 in all.
    QVERIFY(text.contains(QStringLiteral("Totale indagini: 121")));
    // Every entry whole: each request's code stands once.
    QCOMPARE(text.count(QStringLiteral("01234567890-LUNGA-")), 120);
}

void TestReportPrinting::unwritableFile()
{
    const ReportPrinter printer(*m_db, m_home->path(), printDate);
    const auto error =
        printer.writePdf(printer.summary(SessionState()), m_home->file(QStringLiteral("manca/elenco.pdf")));
    QVERIFY(error);
    QVERIFY2(error->text.contains(QStringLiteral("manca")), qPrintable(error->text));
    // writePdf does not create the missing folder.
    QVERIFY(!QFileInfo::exists(m_home->file(QStringLiteral("manca"))));
}

// A template in the folder "stampe" is the one printed; a broken one is named in the error.
void TestReportPrinting::templateFolderWins()
{
    m_home->writeFile(QStringLiteral("stampe/V2RIC.html"),
                      "<html><body><p>Modello della banca {{CODICE_UNIVOCO}} {{P1}}</p></body></html>");
    const ReportPrinter printer(*m_db, m_home->path(), printDate);
    const auto prepared = printer.detail(r::documentsCode);
    QVERIFY(prepared.report);
    const QString path = m_home->file(QStringLiteral("banca.pdf"));
    QVERIFY(!printer.writePdf(*prepared.report, path));
    QVERIFY(pdfText(path).contains(QStringLiteral("Modello della banca ") + r::documentsCode +
                                   QStringLiteral(" Indagine su OPERAZIONI")));

    // An unclosed {{#soggetti}} section breaks the template. The template is read again at write
    // time, so the report prepared before the change now fails, and the error names the file.
    m_home->writeFile(QStringLiteral("stampe/V2RIC.html"), "<p>{{#soggetti}}</p>");
    const auto error = printer.writePdf(*prepared.report, path);
    QVERIFY(error);
    QVERIFY2(error->text.contains(QStringLiteral("V2RIC.html")), qPrintable(error->text));
}

void TestReportPrinting::pdfFolder_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("folder"); // relative to the program folder unless absolute
    // With no Cartella_PDF the folder is PDF under the home, and blanks around a given value are
    // trimmed.
    QTest::newRow("predefinita") << ""
                                 << "PDF";
    QTest::newRow("relativa") << "Cartella_PDF= stampe pdf "
                              << "stampe pdf";
    QTest::newRow("assoluta") << "Cartella_PDF=/srv/vespo/pdf"
                              << "/srv/vespo/pdf";
}

void TestReportPrinting::pdfFolder()
{
    QFETCH(QString, line);
    QFETCH(QString, folder);
    m_home->writeFile(QStringLiteral("prova.ini"), ("[opzioni]\n" + line + "\n").toUtf8());
    RunSettings settings;
    settings.home = m_home->path();
    settings.config = Startup::readConfiguration(IniFile(m_home->file(QStringLiteral("prova.ini"))));
    // QDir::filePath returns an absolute path unchanged, so one expected path covers both kinds.
    QCOMPARE(ReportPrinter::pdfFolder(settings), QDir(m_home->path()).filePath(folder));
}

// QTEST_MAIN creates an application object with GUI support, which QtGui classes such as
// QPdfWriter use.
QTEST_MAIN(TestReportPrinting)
#include "test_report_printing.moc"
