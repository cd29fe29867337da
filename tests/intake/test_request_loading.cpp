/*
 * Tests the request loader from parsing to storage. It covers the walk that turns an XML request
 * into record events, recognition of request files, and the mapping to the A_ and B_ tables. It
 * also covers summaries, truncation, logging, duplicates, failures isolated per file, unsafe
 * input, attachment decisions and copies, and the order results are reported in. init gives each
 * test a fresh home, database and scripted dialogs. load runs a new RequestLoader over the files
 * and counts list rebuilds in m_rebuilds. count and value read one request's rows back by
 * CODICE_UNIVOCO.
 */
#include <QtTest>

#include "DebugLog.h"
#include "FileCommands.h"
#include "RequestDocument.h"
#include "RequestLoader.h"
#include "RequestStorage.h"
#include "RequestWalk.h"
#include "ScriptedDialogs.h"
#include "TestHome.h"

using namespace vespo;
using vespo::test::ScriptedDialogs;
using vespo::test::TestHome;
using Outcome = RequestLoader::Outcome;

namespace {

// Path of a fixture in the REQUESTS_DIR folder.
QString fixture(const QString& name)
{
    return QStringLiteral(REQUESTS_DIR "/") + name;
}

// The main fixture's key is its operator code, a hyphen, and its request code, as the debug log
// lines in debugLogLines show.
const QString mainKey = QStringLiteral("12345678901-00R4M20060000103");
const QString mainFile = QStringLiteral("12345678901-00R4M20060000103.xml");

// Records what the walk hands over, one entry per event.
class TraceSink : public RequestSink
{
  public:
    // Events in arrival order. Starts and saves carry the record code. Fields carry name, text and
    // context separated by single spaces.
    QStringList trace;
    void startRecord(RecordKind kind) override { trace << QStringLiteral("start ") + code(kind); }
    void saveRecord(RecordKind kind) override { trace << QStringLiteral("save ") + code(kind); }
    // Returning true lets the walk go on; the trace takes the element's full text content.
    bool field(const QString& name, const RequestDocument& doc, int element, const QString& context) override
    {
        trace << name + QLatin1Char(' ') + doc.textContent(element) + QLatin1Char(' ') + context;
        return true;
    }
    // DG for general data, SO for a subject, OP for any other kind.
    static QString code(RecordKind kind)
    {
        return kind == RecordKind::General   ? QStringLiteral("DG")
               : kind == RecordKind::Subject ? QStringLiteral("SO")
                                             : QStringLiteral("OP");
    }
};

} // namespace

class TestRequestLoading : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void init();
    void cleanup();

    void walk_data();
    void walk();
    void recognition_data();
    void recognition();
    void mapping();
    void rowCounts_data();
    void rowCounts();
    void summary_data();
    void summary();
    void addressesOutOfPlaceAreIgnored();
    void longDescriptionIsCut();
    void encodingOfTheProlog();
    void debugLogLines();
    void amountThatIsNoNumber();
    void duplicateNoKeepsEverything();
    void duplicateYesReplaces();
    void failingReplacementKeepsTheStoredRequest();
    void failingFileAmongOthers();
    void withoutOperatorCodeIsStillCheckedForDuplicates();
    void severalFiles();
    void singleFileThatIsNoRequest();
    void parserReasonsInItalian_data();
    void parserReasonsInItalian();
    void partialLoadingIsCounted();
    void unsafeInput_data();
    void unsafeInput();
    void tooLongValueIsCutAndLogged();
    void attachDecision_data();
    void attachDecision();
    void attachOnLoading();
    void keptRequestIsStillAttached();
    void unmountedShareIsNeverCreated();
    void failedCommitFilesNoAttachment();
    void fileWithTwoRequestsIsRefused();
    void resultsAsSoonAsFinal_data();
    void resultsAsSoonAsFinal();

  private:
    QList<RequestLoader::FileResult> load(const QStringList& files, bool attach = false);
    int count(const QString& table, const QString& key) const;
    QString value(const QString& table, const QString& column, const QString& key) const;

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<Database> m_db;
    RunSettings m_settings;
    ScriptedDialogs m_dialogs;
    FileCommands m_commands;
    // Incremented by load's rebuildList callback; reset in init and before any later load whose
    // rebuilds are checked.
    int m_rebuilds = 0;
};

void TestRequestLoading::init()
{
    VESPO_REQUIRE_BACKEND();
    m_home = std::make_unique<TestHome>();
    QVERIFY(m_home->install());
    m_db = m_home->open();
    QVERIFY(m_db);
    m_settings = RunSettings();
    m_settings.home = m_home->path();
    m_settings.attachmentsFolder = m_home->file(QStringLiteral("ALLEGATI")) + QLatin1Char('/');
    m_dialogs = ScriptedDialogs();
    m_rebuilds = 0;
}

void TestRequestLoading::cleanup()
{
    m_db.reset();
    m_home.reset();
}

QList<RequestLoader::FileResult> TestRequestLoading::load(const QStringList& files, bool attach)
{
    RequestLoader loader(*m_db, m_dialogs, m_settings,
                         DebugLog(m_home->file(QStringLiteral("DebugList.txt")), true), m_commands);
    RequestLoader::Options options;
    // attach follows the argument, which defaults to false.
    options.attach = attach;
    options.rebuildList = [this] { ++m_rebuilds; };
    return loader.load(files, options);
}

int TestRequestLoading::count(const QString& table, const QString& key) const
{
    Query q = m_db->query(
        QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE CODICE_UNIVOCO=?"), {key});
    // -1 when the count query returns no row, so it never equals a real count.
    return q.next() ? q.value(0).toInt() : -1;
}

QString TestRequestLoading::value(const QString& table, const QString& column, const QString& key) const
{
    // Only the key is bound; table and column are spliced into the SQL text from names the tests
    // pass.
    Query q = m_db->query(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + table +
                              QStringLiteral(" WHERE CODICE_UNIVOCO=?"),
                          {key});
    if (!q.next())
        return QStringLiteral("<no row>");
    // <null> and <no row> keep null, empty and missing apart: after a load DATA_RISPOSTA reads
    // <null> while DIA_ESITO reads empty.
    return q.isNull(column) ? QStringLiteral("<null>") : q.text(column);
}

void TestRequestLoading::walk_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("trace");
    // Each section directly under the root R starts a record, and its fields carry R as context.
    // The empty C gives an empty text, hence the two spaces in "C  R".
    QTest::newRow("sections")
        << "<R><DATI_GENERALI_RICHIESTA><A>1</A></DATI_GENERALI_RICHIESTA><SOGGETTO_INPUT><B>2</B>"
           "</SOGGETTO_INPUT><SOGGETTO_INPUT><C/></SOGGETTO_INPUT></R>"
        << "start DG|A 1 R|save DG|start SO|B 2 R|save SO|start SO|C  R|save SO";
    // Inside ELENCO_OPERAZIONI_INPUT, each OPERAZIONE_INPUT is first reported as a field of R,
    // then saves any open OP and starts a new one. Its IMPORTO carries the list as context.
    QTest::newRow("transactions in their list")
        << "<R><ELENCO_OPERAZIONI_INPUT><OPERAZIONE_INPUT><IMPORTO>5</IMPORTO></OPERAZIONE_INPUT>"
           "<OPERAZIONE_INPUT><IMPORTO>6</IMPORTO></OPERAZIONE_INPUT></ELENCO_OPERAZIONI_INPUT></R>"
        << "OPERAZIONE_INPUT 5 R|start OP|IMPORTO 5 ELENCO_OPERAZIONI_INPUT|OPERAZIONE_INPUT 6 R|save "
           "OP|start OP|"
           "IMPORTO 6 ELENCO_OPERAZIONI_INPUT|save OP";
    // A RISPOSTA directly under the root ends the walk: its subject and the later X never appear.
    QTest::newRow("response at the top ends the walk")
        << "<R><SOGGETTO_INPUT><B>1</B></SOGGETTO_INPUT><RISPOSTA><SOGGETTO_INPUT><B>2</B></SOGGETTO_INPUT></"
           "RISPOSTA>"
           "<X>3</X></R>"
        << "start SO|B 1 R|save SO";
    // Nested in W, RISPOSTA is reported as a field, the open subject is saved, and the rest of W
    // (Y) is skipped. The walk goes on at Z, whose Q is a plain field of R.
    QTest::newRow("response ends its container only")
        << "<R><W><SOGGETTO_INPUT><B>1</B></SOGGETTO_INPUT><RISPOSTA/><Y>2</Y></W><Z><Q>3</Q></Z></R>"
        << "SOGGETTO_INPUT 1 R|start SO|B 1 W|RISPOSTA  R|save SO|Q 3 R";
    // A section holding only blanks produces no event at all.
    QTest::newRow("blank section starts nothing") << "<R><SOGGETTO_INPUT>  </SOGGETTO_INPUT></R>"
                                                  << "";
    // The blanks around the name are kept, so the trace shows two spaces on each side.
    QTest::newRow("text kept as received") << "<R><W><NOME> Anna Maria </NOME></W></R>"
                                           << "NOME  Anna Maria  R";
}

void TestRequestLoading::walk()
{
    QFETCH(QString, xml);
    QFETCH(QString, trace);
    QString error;
    const auto doc = RequestDocument::parse(xml.toUtf8(), &error);
    QVERIFY2(doc, qPrintable(error));
    TraceSink sink;
    // Every row must end as Complete, including those a response cuts short.
    QCOMPARE(RequestWalk(*doc, sink).run(), RequestWalk::Result::Complete);
    QCOMPARE(sink.trace.join(QLatin1Char('|')), trace);
}

void TestRequestLoading::recognition_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("expected");
    QTest::newRow("request") << fixture(mainFile) << int(RequestLoader::Recognition::Request);
    QTest::newRow("one line") << fixture("oneline.xml") << int(RequestLoader::Recognition::Request);
    // DATICERT.XML and DIAGNOSTICO.XML are readable XML but not requests; only the missing path is
    // Unreadable.
    QTest::newRow("DATICERT") << fixture("DATICERT.XML") << int(RequestLoader::Recognition::NotRequest);
    QTest::newRow("DIAGNOSTICO") << fixture("DIAGNOSTICO.XML") << int(RequestLoader::Recognition::NotRequest);
    QTest::newRow("missing") << fixture("manca.xml") << int(RequestLoader::Recognition::Unreadable);
}

void TestRequestLoading::recognition()
{
    QFETCH(QString, file);
    QFETCH(int, expected);
    QCOMPARE(int(RequestLoader::recognise(file)), expected);
    // Lower case does not count; one line without the word is refused.
    m_home->writeFile(QStringLiteral("r.xml"), "<r>indagine</r>");
    QCOMPARE(RequestLoader::recognise(m_home->file(QStringLiteral("r.xml"))),
             RequestLoader::Recognition::NotRequest);
}

void TestRequestLoading::mapping()
{
    // An expected <null> marks a column left unset, and an empty string one written empty.
    const auto results = load({fixture(mainFile)});
    QCOMPARE(results.size(), 1);
    QCOMPARE(results[0].outcome, Outcome::Stored);
    QCOMPARE(results[0].key, mainKey);

    const QList<QPair<QString, QString>> general{
        {"CF_OPERATORE_FINANZIARIO", "12345678901"},
        {"ENTE", "12345678901"},
        {"CODICE_ORGANO_PROCEDENTE", "1"},
        {"PROTOCOLLO_RICHIESTA", "2026/000123"},
        {"DATA_RICHIESTA", "02032026"},
        {"CODICE_STRUTTURA_RICHIEDENTE", "T7A"},
        {"DES_STRUTTURA_RICHIEDENTE", "DIREZIONE PROVINCIALE DI ROMA I"},
        {"CF_STRUTTURA_RICHIEDENTE", "06363391001"},
        {"PROTOCOLLO_AUTORIZZAZIONE", "AUT-77"},
        {"DATA_AUTORIZZAZIONE", "01032026"},
        {"CODICE_STRUTTURA_AUTORIZZANTE", "R00"},
        {"DES_STRUTTURA_AUTORIZZANTE", "DIREZIONE REGIONALE DEL LAZIO"},
        {"DATA_INIZIO", "01012024"},
        {"DATA_FINE", "122025"},
        {"TIPO_RICHIESTA", "3"},
        {"CF_STRUTT_ACCENTRATA", "97654321098"},
        {"TERMINE_RISPOSTA", "30 giorni dalla notifica"},
        {"MOTIVAZIONI", "Verifica dei movimenti del periodo"},
        {"INDAGINE_SINTESI", "ROSSI MARIO/PRELIEVO CONTANTI"},
        {"DIA_ESITO", ""},
        {"DATA_RISPOSTA", "<null>"},
        {"TRANSAZIONE", "<null>"}};
    for (const auto& [column, expected] : general)
        QVERIFY2(value("A_DATIGENERALI", column, mainKey) == expected,
                 qPrintable(column + ": " + value("A_DATIGENERALI", column, mainKey)));

    const QList<QPair<QString, QString>> subject{{"TIPO", "PF"},
                                                 {"CF", "RSSMRA80A01H501U"},
                                                 {"PIVA", ""},
                                                 {"NOME", "MARIO"},
                                                 {"COGNOME", "ROSSI"},
                                                 {"DENOMINAZIONEPNF", "<null>"},
                                                 {"DATA_NASCITA", "01011980"},
                                                 {"COMUNE_NASCITA", "ROMA"},
                                                 {"STATO_NASCITA", ""},
                                                 {"RVIA", "VIA APPIA NUOVA 10"},
                                                 {"RCOMUNE", "ROMA"},
                                                 {"RPROVINCIA", "RM"},
                                                 {"RCAP", "00183"},
                                                 {"RSTATO", ""},
                                                 {"SVIA", "<null>"},
                                                 {"SCOMUNE", "<null>"}};
    for (const auto& [column, expected] : subject)
        QVERIFY2(value("A_SOGGETTI", column, mainKey) == expected,
                 qPrintable(column + ": " + value("A_SOGGETTI", column, mainKey)));

    // Ordered by CODICE_INDAGINE, so the 100.01 transaction comes before the 200.02 one.
    Query op = m_db->query(
        QStringLiteral("SELECT * FROM A_OPERAZIONI WHERE CODICE_UNIVOCO=? ORDER BY CODICE_INDAGINE"),
        {mainKey});
    QVERIFY(op.next());
    QCOMPARE(op.text("DATA_REGISTRAZIONE"), QStringLiteral("01022025"));
    QCOMPARE(op.text("DATA_VALUTA"), QStringLiteral("01022025"));
    QCOMPARE(op.text("DIVISA"), QStringLiteral("EUR"));
    QCOMPARE(op.text("SEGNO"), QStringLiteral("D"));
    QCOMPARE(op.value("IMPORTO").toDouble(), 100.01);
    QCOMPARE(op.text("CODICE_EXTRACONTO"), QStringLiteral("C"));
    QCOMPARE(op.text("DESCRIZIONE_OPERAZIONE"), QStringLiteral("BONIFICO NUMERO 1"));
    QVERIFY(op.next());
    QCOMPARE(op.value("IMPORTO").toDouble(), 200.02);
    QVERIFY(!op.next());

    // The subject copy: birth date as a date, states defaulting to Italy, no seat.
    Query b = m_db->query(QStringLiteral("SELECT * FROM B_SOGGETTI WHERE CODICE_UNIVOCO=?"), {mainKey});
    QVERIFY(b.next());
    QCOMPARE(b.text("CF"), QStringLiteral("RSSMRA80A01H501U"));
    QCOMPARE(b.text("COGNOME"), QStringLiteral("ROSSI"));
    QCOMPARE(b.date("DATA_NASCITA").date(), QDate(1980, 1, 1));
    QCOMPARE(b.text("STATO_NASCITA"), QStringLiteral("ITA"));
    QCOMPARE(b.text("RSTATO"), QStringLiteral("ITA"));
    QCOMPARE(b.text("RVIA"), QStringLiteral("VIA APPIA NUOVA 10"));
    QCOMPARE(b.text("SSTATO"), QString());
    QVERIFY(b.text("CAB_SPORTELLO").isEmpty());
    QVERIFY(!b.next());

    // One information dialog for one stored file, and exactly one list rebuild.
    QCOMPARE(m_dialogs.shown.size(), 1);
    QCOMPARE(m_dialogs.last().text, QStringLiteral("Indagine Numero ") + mainKey + QStringLiteral(" creata"));
    QCOMPARE(m_dialogs.last().title, QStringLiteral("Nuova indage caricata"));
    QCOMPARE(m_dialogs.last().icon, Icon::Information);
    QCOMPARE(m_rebuilds, 1);
}

void TestRequestLoading::rowCounts_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("subjects");
    QTest::addColumn<int>("transactions");
    // Keys differ from file names, because the loader takes the key from the content.
    QTest::newRow("four subjects, twelve transactions") << "quattro_soggetti.xml"
                                                        << "12345678901-00R4M2006QUATTRO" << 4 << 12;
    QTest::newRow("one line") << "oneline.xml"
                              << "12345678901-00R4M2006ONELINE" << 1 << 0;
    // This fixture carries subjects in a response part after the request; only the request's one
    // subject counts.
    QTest::newRow("response after the request") << "con_risposta.xml"
                                                << "12345678901-00R4M2006RISPOST" << 1 << 0;
    QTest::newRow("transactions only") << "descrizione_lunga.xml"
                                       << "12345678901-00R4M2006DESCLUN" << 0 << 2;
}

void TestRequestLoading::rowCounts()
{
    QFETCH(QString, file);
    QFETCH(QString, key);
    QFETCH(int, subjects);
    QFETCH(int, transactions);
    QCOMPARE(load({fixture(file)}).value(0).outcome, Outcome::Stored);
    QCOMPARE(count("A_DATIGENERALI", key), 1);
    QCOMPARE(count("A_SOGGETTI", key), subjects);
    QCOMPARE(count("A_OPERAZIONI", key), transactions);
    // B_SOGGETTI gets one copy per A_SOGGETTI row.
    QCOMPARE(count("B_SOGGETTI", key), subjects);
    // Nothing of the response part was read.
    Query q = m_db->query(QStringLiteral(
        "SELECT COUNT(*) FROM A_SOGGETTI WHERE CF IN ('XXXXXX00X00X000X', 'YYYYYY00Y00Y000Y')"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 0);
}

void TestRequestLoading::summary_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("summary");
    // The digit in each row name numbers the summary rule. One natural person gives surname and
    // name.
    QTest::newRow("1 person") << "12345678901-00R4M20060000104.xml"
                              << "12345678901-00R4M20060000104"
                              << "VERDI LUIGI";
    // A legal person's name is cut to 48 characters and followed by a space, 49 in all.
    QTest::newRow("1 legal person")
        << "persona_giuridica.xml"
        << "12345678901-00R4M2006GIURIDI"
        << QStringLiteral("SOCIETA COOPERATIVA AGRICOLA DELLE VALLI DEL NORD ").left(48) + QLatin1Char(' ');
    // With no subject, the transaction description fills the summary, cut at 50: ten, three,
    // eleven, five, five and ten letters plus six spaces.
    QTest::newRow("2 description") << "descrizione_lunga.xml"
                                   << "12345678901-00R4M2006DESCLUN"
                                   << QStringLiteral("OPERAZIONE CON DESCRIZIONE MOLTO LUNGA OPERAZIONE ");
    // With several subjects, the last subject's name and the last of the twelve transactions'
    // descriptions are joined by '/'.
    QTest::newRow("3 last subject and description") << "quattro_soggetti.xml"
                                                    << "12345678901-00R4M2006QUATTRO"
                                                    << "BIANCHI GIANNI/BONIFICO NUMERO 12";
    // Rule 4 appends " - DOCUMENTI". This fixture has no operator code, so its key is the request
    // code alone.
    QTest::newRow("4 documents") << "senza_operatore.xml"
                                 << "00R4M2006SENZAOP"
                                 << "ROSSI MARIO - DOCUMENTI";
}

void TestRequestLoading::summary()
{
    QFETCH(QString, file);
    QFETCH(QString, key);
    QFETCH(QString, summary);
    QCOMPARE(load({fixture(file)}).value(0).outcome, Outcome::Stored);
    QCOMPARE(value("A_DATIGENERALI", "INDAGINE_SINTESI", key), summary);
    // Every summary fits 50 characters.
    QVERIFY(summary.size() <= 50);
}

void TestRequestLoading::addressesOutOfPlaceAreIgnored()
{
    const QString key = QStringLiteral("12345678901-00R4M2006INDIRIZ");
    QCOMPARE(load({fixture("indirizzi_fuori_posto.xml")}).value(0).outcome, Outcome::Stored);
    // Only the residence address is stored. SCOMUNE stays null and no transaction rows come from
    // the misplaced elements.
    QCOMPARE(value("A_SOGGETTI", "RVIA", key), QStringLiteral("VIA APPIA NUOVA 10"));
    QCOMPARE(value("A_SOGGETTI", "RCOMUNE", key), QStringLiteral("ROMA"));
    QCOMPARE(value("A_SOGGETTI", "SCOMUNE", key), QStringLiteral("<null>"));
    QCOMPARE(count("A_OPERAZIONI", key), 0);
    QCOMPARE(value("B_SOGGETTI", "RSTATO", key), QStringLiteral("ITA"));
    QCOMPARE(value("B_SOGGETTI", "SSTATO", key), QStringLiteral("<null>"));
}

void TestRequestLoading::longDescriptionIsCut()
{
    const QString key = QStringLiteral("12345678901-00R4M2006DESCLUN");
    load({fixture("descrizione_lunga.xml")});
    Query q =
        m_db->query(QStringLiteral("SELECT DESCRIZIONE_OPERAZIONE FROM A_OPERAZIONI WHERE CODICE_UNIVOCO=? "
                                   "AND CODICE_INDAGINE='02'"),
                    {key});
    QVERIFY(q.next());
    // The description column keeps 150 characters, while the summary taken from it stops at 50.
    QCOMPARE(q.text("DESCRIZIONE_OPERAZIONE").size(), 150);
    QVERIFY(
        q.text("DESCRIZIONE_OPERAZIONE").startsWith(QLatin1String("OPERAZIONE CON DESCRIZIONE MOLTO LUNGA")));
    QCOMPARE(value("A_DATIGENERALI", "INDAGINE_SINTESI", key).size(), 50);
}

void TestRequestLoading::encodingOfTheProlog()
{
    const QString key = QStringLiteral("12345678901-00R4M2006WIN1252");
    // Accented letters and the euro sign must come out as those characters in both the subject
    // columns and the summary.
    QCOMPARE(load({fixture("windows1252.xml")}).value(0).outcome, Outcome::Stored);
    QCOMPARE(value("A_SOGGETTI", "COGNOME", key), QStringLiteral("FORTUNÀ"));
    QCOMPARE(value("A_SOGGETTI", "NOME", key), QStringLiteral("NICOLÒ"));
    QCOMPARE(value("A_DATIGENERALI", "INDAGINE_SINTESI", key),
             QStringLiteral("FORTUNÀ NICOLÒ/PAGAMENTO CAFFÈ 5€"));
}

void TestRequestLoading::debugLogLines()
{
    load({fixture(mainFile)});
    QFile file(m_home->file(QStringLiteral("DebugList.txt")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The log separates lines with CRLF.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    const QStringList expected{
        QStringLiteral("Apre DATIGENERALI"),
        QStringLiteral("Apre DATIGENERALI - OK"),
        QStringLiteral("(CAMPOLETTO  :) CODICE_UNIVOCO_RICHIESTA (VALORE:) 00R4M20060000103"),
        QStringLiteral("Imposta rDG!CODICE_UNIVOCO=00R4M20060000103"),
        QStringLiteral("(CAMPOSCRITTO:) CODICE_UNIVOCO_RICHIESTA (VALORE:) 00R4M20060000103"),
        QStringLiteral("Imposta rDG!CODICE_UNIVOCO ok"),
        QStringLiteral("(CAMPOSCRITTO:) CODICE_FISCALE_OPERATORE_FINANZIARIO (VALORE:) 12345678901"),
        QStringLiteral("codice univoco lettura A_DATIGENERALI: ") + mainKey,
        QStringLiteral(" Apertura CaricaCampo_ADATIGENERALI - OK - RecorCount=0"),
        QStringLiteral("Apre A_SOGGETTI"),
        QStringLiteral("Apre A_SOGGETTI - OK"),
        QStringLiteral("(CAMPOSCRITTO:) NOME (VALORE:) MARIO"),
        QStringLiteral("Apre A_OPERAZIONI - OK"),
        QStringLiteral("(CAMPOLETTO  :) IMPORTO (VALORE:) 100.01"),
        QStringLiteral("(CAMPOSCRITTO:) IMPORTO (VALORE:) 100.01")};
    // Each expected line is searched from just past the previous find. Order is enforced, but
    // other lines may come in between.
    qsizetype at = 0;
    for (const QString& line : expected) {
        const qsizetype found = lines.indexOf(line, at);
        QVERIFY2(found >= 0, qPrintable(QStringLiteral("missing or out of order: ") + line));
        at = found + 1;
    }
}

void TestRequestLoading::amountThatIsNoNumber()
{
    QFile in(fixture(mainFile));
    QVERIFY(in.open(QIODevice::ReadOnly));
    // Only the first amount becomes text; the second stays a number.
    m_home->writeFile(QStringLiteral("importo.xml"),
                      in.readAll().replace("<IMPORTO>100.01</IMPORTO>", "<IMPORTO>abc</IMPORTO>"));
    // The request is still stored and both transaction rows are written. The bad field raises one
    // dialog carrying the field, the value and the reason.
    QCOMPARE(load({m_home->file(QStringLiteral("importo.xml"))}).value(0).outcome, Outcome::Stored);
    QCOMPARE(m_dialogs.shown.first().text,
             QStringLiteral("errore CaricaCampi - CAMPO=IMPORTO  Valore=abcErrore: importo non numerico"));
    QCOMPARE(count("A_OPERAZIONI", mainKey), 2);
}

void TestRequestLoading::duplicateNoKeepsEverything()
{
    QCOMPARE(load({fixture(mainFile)}).value(0).outcome, Outcome::Stored);
    // An answer and its receipt outcome.
    QVERIFY(
        !m_db->exec(QStringLiteral("UPDATE A_DATIGENERALI SET DATA_RISPOSTA='05/03/2026', DTRIS='20260305', "
                                   "DIA_ESITO='ACCOLTA', INDAGINE_SINTESI='CAMBIATA' WHERE CODICE_UNIVOCO=?"),
                    {mainKey}));
    QVERIFY(!m_db->exec(
        QStringLiteral("INSERT INTO B_RAPPORTI (CODICE_UNIVOCO, CF, PIVA, NUMERO_RAPPORTO) VALUES (?,?,?,?)"),
        {mainKey, QStringLiteral("RSSMRA80A01H501U"), QStringLiteral(""), QStringLiteral("C/C 1")}));
    QVERIFY(!m_db->exec(QStringLiteral("UPDATE B_SOGGETTI SET CAB_SPORTELLO='03200' WHERE CODICE_UNIVOCO=?"),
                        {mainKey}));

    m_dialogs = ScriptedDialogs();
    m_rebuilds = 0;
    // Answers the duplicate question with No.
    m_dialogs.answer(Answer::No);
    const auto results = load({fixture(mainFile)});
    QCOMPARE(results.value(0).outcome, Outcome::Kept);
    QCOMPARE(results.value(0).key, mainKey);
    QCOMPARE(m_dialogs.shown.size(), 1);
    QCOMPARE(m_dialogs.shown[0].text,
             QStringLiteral("Il codice Indagine ") + mainKey +
                 QStringLiteral(" è già registrato. Vuoi sostituire la richiesta esistente?"));
    QCOMPARE(m_dialogs.shown[0].title, QStringLiteral("Indagine già registrata"));
    QCOMPARE(m_dialogs.shown[0].buttons, Buttons::YesNo);
    QCOMPARE(m_dialogs.shown[0].icon, Icon::Question);
    // A kept request triggers no list rebuild.
    QCOMPARE(m_rebuilds, 0);
    QCOMPARE(value("A_DATIGENERALI", "DATA_RISPOSTA", mainKey), QStringLiteral("05/03/2026"));
    QCOMPARE(value("A_DATIGENERALI", "DIA_ESITO", mainKey), QStringLiteral("ACCOLTA"));
    QCOMPARE(value("A_DATIGENERALI", "INDAGINE_SINTESI", mainKey), QStringLiteral("CAMBIATA"));
    QCOMPARE(count("A_DATIGENERALI", mainKey), 1);
    QCOMPARE(count("A_SOGGETTI", mainKey), 1);
    QCOMPARE(count("A_OPERAZIONI", mainKey), 2);
    QCOMPARE(count("B_RAPPORTI", mainKey), 1);
    QCOMPARE(value("B_SOGGETTI", "CAB_SPORTELLO", mainKey), QStringLiteral("03200"));
}

void TestRequestLoading::duplicateYesReplaces()
{
    load({fixture(mainFile)});
    QVERIFY(!m_db->exec(
        QStringLiteral("UPDATE A_DATIGENERALI SET DATA_RISPOSTA='05/03/2026', DIA_ESITO='ACCOLTA' "
                       "WHERE CODICE_UNIVOCO=?"),
        {mainKey}));
    // Besides the answer, a relationship row and a B_SOGGETTI row for another person; replacing
    // must remove both.
    QVERIFY(!m_db->exec(
        QStringLiteral("INSERT INTO B_RAPPORTI (CODICE_UNIVOCO, CF, NUMERO_RAPPORTO) VALUES (?,?,?)"),
        {mainKey, QStringLiteral("RSSMRA80A01H501U"), QStringLiteral("C/C 1")}));
    QVERIFY(!m_db->exec(QStringLiteral("INSERT INTO B_SOGGETTI (CODICE_UNIVOCO, CF, PIVA) VALUES (?,?,?)"),
                        {mainKey, QStringLiteral("ALTRO00000000000"), QStringLiteral("")}));

    m_dialogs = ScriptedDialogs();
    m_dialogs.answer(Answer::Yes);
    QCOMPARE(load({fixture(mainFile)}).value(0).outcome, Outcome::Replaced);
    // Every question asked had a scripted answer.
    QCOMPARE(m_dialogs.unscripted, 0);
    QCOMPARE(m_dialogs.last().text, QStringLiteral("Indagine Numero ") + mainKey + QStringLiteral(" creata"));
    QCOMPARE(count("A_DATIGENERALI", mainKey), 1);
    // The answer columns go back to a fresh load's values: DATA_RISPOSTA null and DIA_ESITO empty.
    QCOMPARE(value("A_DATIGENERALI", "DATA_RISPOSTA", mainKey), QStringLiteral("<null>"));
    QCOMPARE(value("A_DATIGENERALI", "DIA_ESITO", mainKey), QString());
    QCOMPARE(count("A_SOGGETTI", mainKey), 1);
    QCOMPARE(count("A_OPERAZIONI", mainKey), 2);
    QCOMPARE(count("B_RAPPORTI", mainKey), 0);
    // B_SOGGETTI holds only the copy of the file's own subject.
    QCOMPARE(count("B_SOGGETTI", mainKey), 1);
    QCOMPARE(value("B_SOGGETTI", "CF", mainKey), QStringLiteral("RSSMRA80A01H501U"));
}

void TestRequestLoading::failingReplacementKeepsTheStoredRequest()
{
    if (TestHome::onServer())
        QSKIP("the failing row is made by an SQLite trigger");
    load({fixture(mainFile)});
    QVERIFY(!m_db->exec(
        QStringLiteral("UPDATE A_DATIGENERALI SET DATA_RISPOSTA='05/03/2026', DIA_ESITO='ACCOLTA' "
                       "WHERE CODICE_UNIVOCO=?"),
        {mainKey}));
    QVERIFY(!m_db->exec(
        QStringLiteral("INSERT INTO B_RAPPORTI (CODICE_UNIVOCO, CF, NUMERO_RAPPORTO) VALUES (?,?,?)"),
        {mainKey, QStringLiteral("RSSMRA80A01H501U"), QStringLiteral("C/C 1")}));
    // The trigger aborts any transaction insert with sign X, which the altered file carries, so
    // the replacement fails in the database.
    QVERIFY(
        !m_db->exec(QStringLiteral("CREATE TRIGGER guasto BEFORE INSERT ON A_OPERAZIONI WHEN NEW.SEGNO='X' "
                                   "BEGIN SELECT RAISE(ABORT, 'disco pieno'); END")));
    QFile in(fixture(mainFile));
    QVERIFY(in.open(QIODevice::ReadOnly));
    m_home->writeFile(QStringLiteral("guasto.xml"),
                      in.readAll().replace("<SEGNO>A</SEGNO>", "<SEGNO>X</SEGNO>"));

    // Not well formed, and failing half-way in the database: the stored request stays.
    m_home->writeFile(QStringLiteral("rotto.xml"), "<RICHIESTA_INDAGINE><DATI_GENERALI_RICHIESTA>");
    m_dialogs = ScriptedDialogs();
    m_rebuilds = 0;
    // Yes to replace, so the failure happens inside the replacement of the stored request.
    m_dialogs.answer(Answer::Yes);
    const auto results =
        load({m_home->file(QStringLiteral("rotto.xml")), m_home->file(QStringLiteral("guasto.xml"))});
    QCOMPARE(results[0].outcome, Outcome::NotWellFormed);
    QCOMPARE(results[1].outcome, Outcome::Failed);
    // The first dialog reports the parse error of rotto.xml; the last carries the trigger's
    // message.
    QVERIFY(m_dialogs.texts().first().startsWith(QLatin1String("Errore lettura file: ")));
    QCOMPARE(m_dialogs.shown.first().title, QStringLiteral("Errore caricamento"));
    QVERIFY(m_dialogs.last().text.startsWith(QLatin1String("Errore Chiudi OP ")));
    QVERIFY(m_dialogs.last().text.contains(QLatin1String("disco pieno")));
    QCOMPARE(m_rebuilds, 0);
    // The stored request survives whole: answer, outcome, relationship row and row counts.
    QCOMPARE(value("A_DATIGENERALI", "DATA_RISPOSTA", mainKey), QStringLiteral("05/03/2026"));
    QCOMPARE(value("A_DATIGENERALI", "DIA_ESITO", mainKey), QStringLiteral("ACCOLTA"));
    QCOMPARE(count("B_RAPPORTI", mainKey), 1);
    QCOMPARE(count("A_OPERAZIONI", mainKey), 2);
    QCOMPARE(count("A_SOGGETTI", mainKey), 1);
}

void TestRequestLoading::failingFileAmongOthers()
{
    if (TestHome::onServer())
        QSKIP("the failing row is made by an SQLite trigger");
    QVERIFY(
        !m_db->exec(QStringLiteral("CREATE TRIGGER guasto BEFORE INSERT ON A_OPERAZIONI WHEN NEW.SEGNO='X' "
                                   "BEGIN SELECT RAISE(ABORT, 'disco pieno'); END")));
    QFile in(fixture(mainFile));
    QVERIFY(in.open(QIODevice::ReadOnly));
    m_home->writeFile(QStringLiteral("guasto.xml"),
                      in.readAll().replace("<SEGNO>A</SEGNO>", "<SEGNO>X</SEGNO>"));
    // The failing file sits between two good ones. Both good ones are stored and nothing of the
    // failing one remains in any table.
    const auto results = load({fixture("12345678901-00R4M20060000104.xml"),
                               m_home->file(QStringLiteral("guasto.xml")), fixture("quattro_soggetti.xml")});
    QCOMPARE(results[0].outcome, Outcome::Stored);
    QCOMPARE(results[1].outcome, Outcome::Failed);
    QCOMPARE(results[2].outcome, Outcome::Stored);
    QCOMPARE(count("A_DATIGENERALI", "12345678901-00R4M20060000104"), 1);
    QCOMPARE(count("A_SOGGETTI", "12345678901-00R4M2006QUATTRO"), 4);
    for (const char* table : {"A_DATIGENERALI", "A_SOGGETTI", "A_OPERAZIONI", "B_SOGGETTI"})
        QCOMPARE(count(table, mainKey), 0);
    // The closing message counts 2 stored out of 3 requests.
    QCOMPARE(m_dialogs.last().text, QStringLiteral("2 di 3 indagini caricate"));
}

void TestRequestLoading::withoutOperatorCodeIsStillCheckedForDuplicates()
{
    const QString key = QStringLiteral("00R4M2006SENZAOP");
    QCOMPARE(load({fixture("senza_operatore.xml")}).value(0).outcome, Outcome::Stored);
    // Without an operator code the column stays null, yet the second load still finds the
    // duplicate by key.
    QCOMPARE(value("A_DATIGENERALI", "CF_OPERATORE_FINANZIARIO", key), QStringLiteral("<null>"));
    m_dialogs = ScriptedDialogs();
    m_dialogs.answer(Answer::No);
    QCOMPARE(load({fixture("senza_operatore.xml")}).value(0).outcome, Outcome::Kept);
    QCOMPARE(count("A_DATIGENERALI", key), 1);
    QCOMPARE(count("A_SOGGETTI", key), 1);
}

void TestRequestLoading::severalFiles()
{
    // DATICERT.XML among three requests. Only two dialogs appear: the not-a-request message and
    // one closing message, with no per-file creation message.
    const auto results = load({fixture(mainFile), fixture("DATICERT.XML"),
                               fixture("12345678901-00R4M20060000104.xml"), fixture("quattro_soggetti.xml")});
    QCOMPARE(results.size(), 4);
    QCOMPARE(results[1].outcome, Outcome::NotRequest);
    const QStringList texts = m_dialogs.texts();
    QVERIFY2(texts.size() == 2, qPrintable(texts.join(QLatin1Char('\n'))));
    // The path is shown with native separators, and \r separates the lines of the message.
    QCOMPARE(
        texts[0],
        QStringLiteral("Il file : ") + QDir::toNativeSeparators(fixture("DATICERT.XML")) +
            QStringLiteral(" non è una INDAGINE BANCARIA/FINANZIARIA. \r   \rLe indagini sono gli archivi "
                           "ricevuti in allegato ai messaggi di PEC il cui nome è composto \rda numeri (es: "
                           "12345678901-00R4M20060000103.XML). \r   \rIl file DATICERT.XML e il file "
                           "DIAGNOSTICO.XML non sono indagini da elaborare"));
    QCOMPARE(m_dialogs.shown[0].title, QStringLiteral("Errore caricamento indagine"));
    QCOMPARE(texts[1], QStringLiteral("Le indagini selezionate sono state create. "));
    QCOMPARE(m_dialogs.shown[1].title, QStringLiteral("Nuova indage caricata"));
    // One rebuild for the whole batch.
    QCOMPARE(m_rebuilds, 1);
    Query q = m_db->query(QStringLiteral("SELECT COUNT(*) FROM A_DATIGENERALI"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 3);
}

void TestRequestLoading::singleFileThatIsNoRequest()
{
    const auto results = load({fixture("DIAGNOSTICO.XML")});
    QCOMPARE(results[0].outcome, Outcome::NotRequest);
    QCOMPARE(m_dialogs.shown.size(), 1);
    // No rebuild, since nothing was stored.
    QCOMPARE(m_rebuilds, 0);
    // An unreadable file: the runtime error, then the not-a-request message.
    m_dialogs = ScriptedDialogs();
    const QString missing = m_home->file(QStringLiteral("manca.xml"));
    QCOMPARE(load({missing}).value(0).outcome, Outcome::Unreadable);
    QCOMPARE(m_dialogs.texts().size(), 2);
    // The runtime error naming the file comes first, before the not-a-request message.
    QCOMPARE(m_dialogs.texts()[0], QStringLiteral("Errore runtime num, 53  nel caricamento del file: ") +
                                       QDir::toNativeSeparators(missing));
}

void TestRequestLoading::parserReasonsInItalian_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    QTest::newRow("cut short") << QByteArray("<INDAGINE>\n<A>\n<B>x</B>\n")
                               << "fine del documento inattesa, riga 4, colonna 0";
    // "<INDAGINE><A></INDAGINE>" is 24 characters, so the mismatched closing tag ends at column
    // 24.
    QTest::newRow("tags crossed")
        << QByteArray("<INDAGINE><A></INDAGINE>")
        << "il tag di chiusura non corrisponde a quello di apertura, riga 1, colonna 24";
    QTest::newRow("two roots") << QByteArray("<INDAGINE/>\n<ALTRO/>")
                               << "contenuto in più dopo la fine del documento, riga 2, colonna 8";
    QTest::newRow("no tag") << QByteArray("INDAGINE") << "atteso un tag di apertura, riga 1, colonna 1";
}

// The reader's reasons are given in Italian, with the place and the file they belong to.
void TestRequestLoading::parserReasonsInItalian()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    m_home->writeFile(QStringLiteral("rotto.xml"), content);
    const QString path = m_home->file(QStringLiteral("rotto.xml"));
    QCOMPARE(load({path}).value(0).outcome, Outcome::NotWellFormed);
    // Exactly one dialog: the reason, a \r, then the path with native separators.
    QCOMPARE(m_dialogs.texts(), QStringList{QStringLiteral("Errore lettura file: ") + reason +
                                            QStringLiteral("\rFile: ") + QDir::toNativeSeparators(path)});
    QCOMPARE(m_dialogs.last().title, QStringLiteral("Errore caricamento"));
}

// Several files of which only some become requests: the closing message counts them;
// the envelope that comes with every request is no failure.
void TestRequestLoading::partialLoadingIsCounted()
{
    // Of four files, DATICERT.XML is not counted and the broken file is. That gives 3 requests, of
    // which 2 are stored.
    m_home->writeFile(QStringLiteral("rotto.xml"), "<INDAGINE><A>");
    const auto results = load({fixture(mainFile), fixture("DATICERT.XML"),
                               m_home->file(QStringLiteral("rotto.xml")), fixture("quattro_soggetti.xml")});
    QCOMPARE(results[2].outcome, Outcome::NotWellFormed);
    QCOMPARE(m_dialogs.last().text, QStringLiteral("2 di 3 indagini caricate"));
    QCOMPARE(m_dialogs.last().title, QStringLiteral("Nuova indage caricata"));
    QCOMPARE(m_rebuilds, 1);
}

void TestRequestLoading::unsafeInput_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("message");
    QFile dangerous(fixture("codice_pericoloso.xml"));
    dangerous.open(QIODevice::ReadOnly);
    // A request code with path separators must be refused before any row or folder is made.
    QTest::newRow("request code with separators")
        << dangerous.readAll() << int(Outcome::Refused)
        << "Il codice Indagine 12345678901-../../../tmp/x contiene caratteri";
    QFile entities(fixture("entita.xml"));
    entities.open(QIODevice::ReadOnly);
    QTest::newRow("entities") << entities.readAll() << int(Outcome::NotWellFormed)
                              << "Errore lettura file: dichiarazioni di entità non ammesse";
    QFile broken(fixture("troncato.xml"));
    broken.open(QIODevice::ReadOnly);
    QTest::newRow("not well formed") << broken.readAll() << int(Outcome::NotWellFormed)
                                     << "Errore lettura file: ";
    // 100000 nested elements against the 256-level limit named in the message.
    QByteArray deep = "<RICHIESTA_INDAGINE>";
    for (int i = 0; i < 100000; ++i)
        deep += "<A>";
    QTest::newRow("deeply nested") << deep << int(Outcome::NotWellFormed)
                                   << "Errore lettura file: il documento supera i 256 livelli di annidamento";
    QByteArray huge = "<?xml version=\"1.0\"?>\n<RICHIESTA_INDAGINE><X>";
    // maxBytes payload bytes after a prefix, so the file exceeds the limit by the prefix's length.
    huge += QByteArray(RequestDocument::maxBytes, 'a');
    QTest::newRow("huge") << huge << int(Outcome::NotWellFormed)
                          << "Errore lettura file: il file supera la dimensione massima di 64 MB";
    // A colon in the operator code gives the key C:-A, which is refused like the separators.
    QTest::newRow("operator code with a colon")
        << QByteArray("<RICHIESTA_INDAGINE><DATI_GENERALI_RICHIESTA><CODICE_UNIVOCO_RICHIESTA>A</"
                      "CODICE_UNIVOCO_RICHIESTA>"
                      "<CODICE_FISCALE_OPERATORE_FINANZIARIO>C:</CODICE_FISCALE_OPERATORE_FINANZIARIO>"
                      "</DATI_GENERALI_RICHIESTA></RICHIESTA_INDAGINE>")
        << int(Outcome::Refused) << "Il codice Indagine C:-A contiene caratteri";
    // No request code at all: refused with the file message.
    QTest::newRow("no request code")
        << QByteArray("<RICHIESTA_INDAGINE><ELENCO_SOGGETTI_INPUT><SOGGETTO_INPUT><CF>X</CF></SOGGETTO_INPUT>"
                      "</ELENCO_SOGGETTI_INPUT></RICHIESTA_INDAGINE>")
        << int(Outcome::Refused) << "Il file : ";
}

void TestRequestLoading::unsafeInput()
{
    QFETCH(QByteArray, content);
    QFETCH(int, outcome);
    QFETCH(QString, message);
    // The input sits alone in folder "in", with the attachments folder set inside it. Any write
    // beside the file or above it would show up in the listing below.
    m_home->writeFile(QStringLiteral("in/richiesta.xml"), content);
    m_settings.attachmentsFolder = m_home->file(QStringLiteral("in/ALLEGATI")) + QLatin1Char('/');
    m_dialogs.answer(Answer::Yes);
    const auto results = load({m_home->file(QStringLiteral("in/richiesta.xml"))}, true);
    QCOMPARE(int(results.value(0).outcome), outcome);
    QVERIFY2(m_dialogs.texts().value(0).startsWith(message), qPrintable(m_dialogs.texts().join('\n')));
    QCOMPARE(m_rebuilds, 0);
    Query q = m_db->query(QStringLiteral("SELECT COUNT(*) FROM A_DATIGENERALI"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 0);
    // Nothing was written beside the request file or above it.
    QCOMPARE(QDir(m_home->file(QStringLiteral("in"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("richiesta.xml")});
    // Passes if /tmp/x is absent, not a folder, or older than a minute, so only a folder just made
    // by this load fails.
    QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/x")) || !QFileInfo(QStringLiteral("/tmp/x")).isDir() ||
            QFileInfo(QStringLiteral("/tmp/x")).lastModified().secsTo(QDateTime::currentDateTime()) > 60);
}

void TestRequestLoading::tooLongValueIsCutAndLogged()
{
    QFile in(fixture(mainFile));
    QVERIFY(in.open(QIODevice::ReadOnly));
    // 300 characters against a 255-character column: stored cut to 255, with both lengths logged.
    const QByteArray longCode(300, 'Z');
    m_home->writeFile(QStringLiteral("lungo.xml"),
                      in.readAll().replace("<CODICE_STRUTTURA_RICHIEDENTE>T7A<",
                                           "<CODICE_STRUTTURA_RICHIEDENTE>" + longCode + "<"));
    QCOMPARE(load({m_home->file(QStringLiteral("lungo.xml"))}).value(0).outcome, Outcome::Stored);
    QCOMPARE(value("A_DATIGENERALI", "CODICE_STRUTTURA_RICHIEDENTE", mainKey),
             QString(255, QLatin1Char('Z')));
    QFile log(m_home->file(QStringLiteral("DebugList.txt")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains("(CAMPOTRONCATO:) CODICE_STRUTTURA_RICHIEDENTE (VALORE:) " + longCode +
                                   " (LUNGHEZZA:) 300 (MASSIMO:) 255"));
}

void TestRequestLoading::attachDecision_data()
{
    using Mode = AttachmentPolicy::Mode;
    QTest::addColumn<Mode>("policy");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("attach");
    // The row names are kept as they stand; -1 means no answer is scripted. Always attaches
    // without asking, Ask follows the answer, and Never neither asks nor attaches.
    QTest::newRow("S") << Mode::Always << -1 << false << true;
    QTest::newRow("C yes") << Mode::Ask << int(Answer::Yes) << true << true;
    QTest::newRow("C no") << Mode::Ask << int(Answer::No) << true << false;
    QTest::newRow("M") << Mode::Never << -1 << false << false;
}

void TestRequestLoading::attachDecision()
{
    QFETCH(AttachmentPolicy::Mode, policy);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, attach);
    // An answer is scripted only for the Ask rows.
    if (answer >= 0)
        m_dialogs.answer(Answer(answer));
    QCOMPARE(RequestLoader::attachDecision(policy, m_dialogs), attach);
    QCOMPARE(m_dialogs.shown.size(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(m_dialogs.last().text,
                 QStringLiteral("Vuoi ALLEGARE automaticamente i files XML alle indagini caricate?"));
        QCOMPARE(m_dialogs.last().title, QStringLiteral("Gestione Automatica Allegati"));
        QCOMPARE(m_dialogs.last().buttons, Buttons::YesNo);
        QCOMPARE(m_dialogs.last().icon, Icon::Question);
    }
}

void TestRequestLoading::attachOnLoading()
{
    // The file's name holds the request code after a prefix: the copy is named from the code on.
    QFile in(fixture(mainFile));
    QVERIFY(in.open(QIODevice::ReadOnly));
    const QByteArray content = in.readAll();
    // The file name has a prefix before the request code; the copy is named from the code on,
    // dropping the prefix.
    m_home->writeFile(QStringLiteral("posta/postacert_") + mainFile, content);
    const auto results = load({m_home->file(QStringLiteral("posta/postacert_") + mainFile)}, true);
    QVERIFY(results[0].attached);
    const QString folder = m_settings.attachmentsFolder + QStringLiteral("INDAGINE_") + mainKey;
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{mainFile});
    QFile copy(folder + QLatin1Char('/') + mainFile);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), content);

    // A copy that cannot be made is reported.
    m_dialogs = ScriptedDialogs();
    // With no attachments folder, the stored request is still replaced but the copy fails, so the
    // result counts as failed.
    m_settings.attachmentsFolder.clear();
    m_dialogs.answer(Answer::Yes);
    const auto second = load({fixture(mainFile)}, true);
    QCOMPARE(second[0].outcome, Outcome::Replaced);
    QVERIFY(!second[0].attached);
    QVERIFY(second[0].failed());
    QVERIFY(m_dialogs.texts().contains(
        QStringLiteral("ALLEGATI Errore: cartella degli allegati non configurata")));
}

void TestRequestLoading::keptRequestIsStillAttached()
{
    load({fixture(mainFile)});
    // Answering No keeps the stored request, but the file is still copied into its folder.
    m_dialogs.answer(Answer::No);
    const auto results = load({fixture(mainFile)}, true);
    QCOMPARE(results[0].outcome, Outcome::Kept);
    QVERIFY(results[0].attached);
    QVERIFY(QFileInfo::exists(m_settings.attachmentsFolder + QStringLiteral("INDAGINE_") + mainKey +
                              QLatin1Char('/') + mainFile));
}

void TestRequestLoading::unmountedShareIsNeverCreated()
{
    // Server mode: the attachments folder is the mounted V2ALLEGATI share of the server.
    m_settings.mode = DbMode::ServerDsn;
    // Nothing under mnt exists yet, so the share is missing.
    const QString root = m_home->file(QStringLiteral("mnt"));
    m_settings.attachmentsFolder = root + QStringLiteral("/SERVER/V2ALLEGATI/");
    const auto results = load({fixture(mainFile)}, true);
    QCOMPARE(results[0].outcome, Outcome::Stored);
    QVERIFY(!results[0].attached);
    const QString problem = QStringLiteral("la cartella condivisa degli allegati ") +
                            QDir::toNativeSeparators(m_settings.attachmentsFolder) +
                            QStringLiteral(" non esiste o non è raggiungibile: verificare che la "
                                           "condivisione V2ALLEGATI del server sia collegata");
    QCOMPARE(results[0].attachError, problem);
    QVERIFY(m_dialogs.texts().contains(QStringLiteral("ALLEGATI Errore: ") + problem));
    // Neither the share nor any of its parents was created.
    QVERIFY(!QFileInfo::exists(root));

    // Once the share is there, the request folders inside it are created.
    QVERIFY(QDir().mkpath(m_settings.attachmentsFolder));
    // Yes, to replace the request stored just above.
    m_dialogs.answer(Answer::Yes);
    QVERIFY(load({fixture(mainFile)}, true)[0].attached);
    QVERIFY(QFileInfo::exists(m_settings.attachmentsFolder + QStringLiteral("INDAGINE_") + mainKey +
                              QLatin1Char('/') + mainFile));
}

void TestRequestLoading::failedCommitFilesNoAttachment()
{
    if (TestHome::onServer())
        QSKIP("the failing commit is made by an SQLite deferred constraint");
    // Every stored request breaks a constraint checked only when the loading commits.
    QVERIFY(!m_db->exec(QStringLiteral("PRAGMA foreign_keys = ON")));
    QVERIFY(!m_db->exec(QStringLiteral("CREATE TABLE padre (k TEXT PRIMARY KEY)")));
    QVERIFY(!m_db->exec(
        QStringLiteral("CREATE TABLE figlio (k TEXT REFERENCES padre(k) DEFERRABLE INITIALLY DEFERRED)")));
    QVERIFY(!m_db->exec(QStringLiteral("CREATE TRIGGER guasto AFTER INSERT ON A_DATIGENERALI "
                                       "BEGIN INSERT INTO figlio VALUES (NEW.CODICE_UNIVOCO); END")));
    const auto results = load({fixture(mainFile), fixture("12345678901-00R4M20060000104.xml")}, true);
    // The commit covers both files, so both fail, none is attached, and attachError stays empty.
    for (const auto& result : results) {
        QCOMPARE(result.outcome, Outcome::Failed);
        QVERIFY(!result.attached);
        QVERIFY(result.attachError.isEmpty());
    }
    QVERIFY(m_dialogs.texts().last().startsWith(QLatin1String("Errore Chiudi DG ")));
    QCOMPARE(count("A_DATIGENERALI", mainKey), 0);
    QVERIFY(!QFileInfo::exists(m_settings.attachmentsFolder + QStringLiteral("INDAGINE_") + mainKey));
}

void TestRequestLoading::fileWithTwoRequestsIsRefused()
{
    // Two whole requests under one root; the second is stored already.
    const QString second = QStringLiteral("12345678901-00R4M20060000104");
    QCOMPARE(load({fixture(second + QStringLiteral(".xml"))}).value(0).outcome, Outcome::Stored);
    QByteArray both;
    for (const QString& file : {mainFile, second + QStringLiteral(".xml")}) {
        QFile in(fixture(file));
        QVERIFY(in.open(QIODevice::ReadOnly));
        // The XML declarations are removed so both requests fit under one root.
        both += in.readAll().replace(R"(<?xml version="1.0" encoding="UTF-8"?>)", "");
    }
    m_home->writeFile(QStringLiteral("due.xml"), "<INDAGINI>" + both + "</INDAGINI>");
    const QString path = m_home->file(QStringLiteral("due.xml"));
    m_dialogs = ScriptedDialogs();
    m_rebuilds = 0;
    const auto results = load({path}, true);
    QCOMPARE(results[0].outcome, Outcome::Refused);
    // Refused with the count of requests, though one is already stored. No duplicate question
    // comes up; the refusal is the only dialog.
    QCOMPARE(results[0].detail, QStringLiteral("il file contiene 2 indagini"));
    QVERIFY(!results[0].attached);
    QCOMPARE(m_dialogs.shown.size(), 1);
    QCOMPARE(m_dialogs.last().text, QStringLiteral("Il file : ") + QDir::toNativeSeparators(path) +
                                        QStringLiteral(" contiene 2 indagini: ogni indagine va caricata "
                                                       "dal proprio file. Il file non è stato caricato."));
    QCOMPARE(m_dialogs.last().title, QStringLiteral("Errore caricamento indagine"));
    QCOMPARE(m_rebuilds, 0);
    // Neither request is touched: the main one stays absent and the stored one keeps its rows.
    QCOMPARE(count("A_DATIGENERALI", mainKey), 0);
    QCOMPARE(count("A_DATIGENERALI", second), 1);
    QCOMPARE(count("A_SOGGETTI", second), 1);
}

void TestRequestLoading::resultsAsSoonAsFinal_data()
{
    QTest::addColumn<bool>("attach");
    QTest::newRow("senza allegati") << false;
    QTest::newRow("con allegati") << true;
}

// Each file's result is handed over in file order once it is final: the stored first
// file when the message about the second committed it, before the third is read.
void TestRequestLoading::resultsAsSoonAsFinal()
{
    QFETCH(bool, attach);
    const QStringList files{fixture(mainFile), fixture("DATICERT.XML"),
                            fixture("12345678901-00R4M20060000104.xml"), fixture("quattro_soggetti.xml")};
    // A default DebugLog, since no log lines are checked here.
    RequestLoader loader(*m_db, m_dialogs, m_settings, DebugLog(), m_commands);
    RequestLoader::Options options;
    options.attach = attach;
    QStringList events;
    QList<RequestLoader::FileResult> done;
    options.progress = [&](int index, int total, const QString&) {
        // Only calls with an index below total are recorded as reads.
        if (index < total)
            events << QStringLiteral("legge %1").arg(index);
    };
    options.fileDone = [&](const RequestLoader::FileResult& result) {
        // The file index is found from the result's path.
        events << QStringLiteral("finale %1").arg(files.indexOf(result.path));
        done << result;
    };
    const auto results = loader.load(files, options);

    QCOMPARE(done.size(), results.size());
    for (qsizetype i = 0; i < results.size(); ++i) {
        QCOMPARE(done[i].path, results[i].path);
        QCOMPARE(done[i].outcome, results[i].outcome);
        QCOMPARE(done[i].attached, results[i].attached);
        // Each result arrives after its own file was read.
        QCOMPARE(events.indexOf(QStringLiteral("finale %1").arg(i)) >
                     events.indexOf(QStringLiteral("legge %1").arg(i)),
                 true);
    }
    QCOMPARE(done[0].outcome, Outcome::Stored);
    QCOMPARE(done[0].attached, attach);
    // Files 0 and 1 must be final before file 2 is read: the message about DATICERT.XML commits
    // the stored first file.
    const auto third = events.indexOf(QStringLiteral("legge 2"));
    QVERIFY2(events.indexOf(QStringLiteral("finale 0")) < third, qPrintable(events.join(QLatin1Char(','))));
    QVERIFY2(events.indexOf(QStringLiteral("finale 1")) < third, qPrintable(events.join(QLatin1Char(','))));
}

QTEST_GUILESS_MAIN(TestRequestLoading)
#include "test_request_loading.moc"
