/*
 * Tests loading diagnostic receipts with ReceiptLoader. It covers matching a receipt to stored
 * requests, writing the DIA_ columns, the counters, attaching, refusing unusable files, and the
 * headless receipts command. init stores two answered requests, first and second, so every test
 * begins with two requests waiting for a receipt. load builds a new loader on each call, logging
 * to DebugList.txt in the home. receiptColumns reads one request's seven receipt columns as a
 * single '|'-joined row. Dialog texts and titles are compared with the exact messages the user
 * sees.
 */
#include <QtTest>

#include "CliRun.h"
#include "DebugLog.h"
#include "FileCommands.h"
#include "ReceiptLoader.h"
#include "ScriptedDialogs.h"
#include "TestHome.h"

using namespace vespo;
using namespace vespo::test;
using Outcome = ReceiptLoader::Outcome;

namespace {

// A receipt names a request by operator code and identifier, which joined by a hyphen give these
// keys; receipt("12345678901", "00L6M75260244336") in longValuesAreCut matches first.
const QString first = QStringLiteral("12345678901-00L6M75260244336");
const QString second = QStringLiteral("12345678901-00R4M20060000104");

QString fixture(const char* name)
{
    return QStringLiteral(RECEIPTS_DIR "/") + QString::fromLatin1(name);
}

// A receipt written by the test, for the cases no fixture holds.
QByteArray receipt(const QByteArray& cf, const QByteArray& id, const QByteArray& extra = {})
{
    // Builds a minimal receipt with outcome OK. extra goes just before the request identifier,
    // which is how longValuesAreCut inserts a 200-character OGGETTO.
    return "<?xml version=\"1.0\"?>\r\n<RICEVUTA_DIAGNOSTICO>\r\n<CF_OPERATORE>" + cf +
           "</CF_OPERATORE><CODICE_DIAGNOSTICO>OK</CODICE_DIAGNOSTICO>" + extra +
           "<IDENTIFICATIVO_RICHIESTA>" + id + "</IDENTIFICATIVO_RICHIESTA></RICEVUTA_DIAGNOSTICO>\r\n";
}

} // namespace

class TestReceiptLoading : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void init();
    void cleanup();
    void receiptNamingThreeRequests();
    void outcomeAndAnomaly_data();
    void outcomeAndAnomaly();
    void sameReceiptTwice();
    void fileThatIsNoUsableReceipt_data();
    void fileThatIsNoUsableReceipt();
    void failureHalfWayKeepsNothingOfTheFile();
    void longValuesAreCut();
    void headlessCommand();

  private:
    ReceiptLoader::Result load(const QStringList& files, bool attach = false);
    void storeAnswered(const QString& key);
    QStringList receiptColumns(const QString& key) const;

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<Database> m_db;
    RunSettings m_settings;
    ScriptedDialogs m_dialogs;
    FileCommands m_commands;
};

void TestReceiptLoading::init()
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
    storeAnswered(first);
    storeAnswered(second);
}

void TestReceiptLoading::cleanup()
{
    m_db.reset();
    m_home.reset();
}

ReceiptLoader::Result TestReceiptLoading::load(const QStringList& files, bool attach)
{
    // A fresh loader per call, so nothing carries from one load to the next; longValuesAreCut
    // reads the truncation line back from this log.
    ReceiptLoader loader(*m_db, m_dialogs, m_settings,
                         DebugLog(m_home->file(QStringLiteral("DebugList.txt")), true), m_commands);
    return loader.load(files, attach);
}

void TestReceiptLoading::storeAnswered(const QString& key)
{
    Statement insert = m_db->prepareInsert(
        QStringLiteral("A_DATIGENERALI"),
        {QStringLiteral("CODICE_UNIVOCO"), QStringLiteral("DATA_RISPOSTA"), QStringLiteral("DIA_ESITO")});
    // DATA_RISPOSTA marks the request answered. DIA_ESITO is written as an empty string, not null,
    // which is why an untouched row reads back as <null>||<null>|... in the failure tests.
    if (!insert.exec({key, QStringLiteral("08/03/2026"), QStringLiteral("")}))
        QFAIL(qPrintable(insert.error()->describe()));
}

// DIA_DATA | DIA_ESITO | DIA_RICEVUTA | DIA_INDIRIZZO | DIA_IDMSG | DIA_OGGETTO | DIA_ANOMALIA
QStringList TestReceiptLoading::receiptColumns(const QString& key) const
{
    // The key is bound to the '?'; an absent request gives an empty list.
    return rows(
        *m_db,
        QStringLiteral("SELECT DIA_DATA, DIA_ESITO, DIA_RICEVUTA, DIA_INDIRIZZO, DIA_IDMSG, DIA_OGGETTO, "
                       "DIA_ANOMALIA FROM A_DATIGENERALI WHERE CODICE_UNIVOCO=?"),
        {key});
}

// Two of the three requests named are stored: both get the same columns, and the
// receipt is filed under the second.
void TestReceiptLoading::receiptNamingThreeRequests()
{
    // Loaded with attach=true, so the matched receipt is also copied to the attachments folder.
    const auto result = load({fixture("ricevuta_tre_indagini.xml")}, true);
    QCOMPARE(result.files.size(), 1);
    QCOMPARE(result.files[0].outcome, Outcome::Matched);
    QCOMPARE(result.files[0].keys, QStringList({first, second}));
    QCOMPARE(result.counters.receipts, 1);
    QCOMPARE(result.counters.updated, 2);
    QCOMPARE(result.counters.positive, 2);
    // firstTime counts requests that had no receipt outcome before; both had the empty one stored
    // by init, giving 2.
    QCOMPARE(result.counters.firstTime, 2);
    const QStringList expected{
        QStringLiteral("09032026|OK|RIC-2026-00025|indagini.finanziarie@pec.example.it|"
                       "opec.20260309.25@pec.example.it|Esito elaborazione risposta|")};
    QCOMPARE(receiptColumns(first), expected);
    QCOMPARE(receiptColumns(second), expected);
    QVERIFY(result.files[0].attached);
    // Only second's folder gets the copy; no folder at all is made for first.
    const QString folder = m_settings.attachmentsFolder + QStringLiteral("INDAGINE_");
    QVERIFY(QFileInfo::exists(folder + second + QStringLiteral("/ricevuta_tre_indagini.xml")));
    QVERIFY(!QFileInfo::exists(folder + first));
    // A matched receipt shows no dialog.
    QVERIFY(m_dialogs.texts().isEmpty());
}

void TestReceiptLoading::outcomeAndAnomaly_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("anomaly");
    // Exactly OK, so the anomaly text present in this fixture is not stored and the column stays
    // empty.
    QTest::newRow("OK with an anomaly text") << fixture("ricevuta_ok_con_anomalia.xml") << "OK"
                                             << "";
    // The leading blank makes the outcome differ from OK, so the anomaly is stored. The trimmed
    // value still counts as positive.
    QTest::newRow("blank before OK") << fixture("ricevuta_spazio_ok.xml") << " OK"
                                     << "Record 3: data non valida";
}

// The anomaly is stored for anything but exactly "OK"; the positive count trims.
void TestReceiptLoading::outcomeAndAnomaly()
{
    QFETCH(QString, file);
    QFETCH(QString, outcome);
    QFETCH(QString, anomaly);
    const auto result = load({file});
    QCOMPARE(result.counters.positive, 1);
    QCOMPARE(result.counters.updated, 1);
    // value(0) yields an empty string if no row matched, so a missing row fails the comparisons
    // rather than crashing. Index 1 is DIA_ESITO and index 6 is DIA_ANOMALIA.
    const QStringList columns = receiptColumns(first).value(0).split(QLatin1Char('|'));
    QCOMPARE(columns.value(1), outcome);
    QCOMPARE(columns.value(6), anomaly);
}

// A request counts as closed for the first time only while it had no receipt.
void TestReceiptLoading::sameReceiptTwice()
{
    const auto once = load({fixture("ricevuta_spazio_ok.xml")});
    QCOMPARE(once.counters.updated, 1);
    QCOMPARE(once.counters.firstTime, 1);
    // The same receipt again: it still counts and still updates the one row, but the request
    // already had an outcome, so firstTime is 0.
    const auto twice = load({fixture("ricevuta_spazio_ok.xml")});
    QCOMPARE(twice.counters.receipts, 1);
    QCOMPARE(twice.counters.updated, 1);
    QCOMPARE(twice.counters.firstTime, 0);
}

void TestReceiptLoading::fileThatIsNoUsableReceipt_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // empty: the file given by name
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("receipts");
    QTest::addColumn<QString>("message");
    // The response file and the missing file count no receipt. The other rows were read as
    // receipts and count one, though nothing is written.
    QTest::newRow("response file") << QStringLiteral(RESPONSES_DIR "/positiva.xml") << QByteArray()
                                   << int(Outcome::NotReceipt) << 0
                                   << QStringLiteral(RESPONSES_DIR
                                                     "/positiva.xml non è una RICEVUTA di DIAGNOSTICO. ");
    QTest::newRow("no match") << fixture("ricevuta_senza_indagine.xml") << QByteArray()
                              << int(Outcome::NoMatch) << 1 << QString();
    // Written by the test: the closing tag does not match the open CF_OPERATORE.
    QTest::newRow("not well formed") << "rotta.xml"
                                     << QByteArray("<DIAGNOSTICO><CF_OPERATORE>1</DIAGNOSTICO>")
                                     << int(Outcome::NotWellFormed) << 1
                                     << QStringLiteral("Il file non è nel formato corretto.");
    // A DOCTYPE declaring an entity is refused as not well formed; the text only has to mention
    // entities.
    QTest::newRow("entity") << "entita.xml"
                            << QByteArray("<?xml version=\"1.0\"?>\r\n<!DOCTYPE D [<!ENTITY e \"x\">]>\r\n"
                                          "<DIAGNOSTICO>&e;</DIAGNOSTICO>\r\n")
                            << int(Outcome::NotWellFormed) << 1 << QStringLiteral("entità");
    // An empty CF_OPERATORE stops the loading with the operator message.
    QTest::newRow("no operator code")
        << "senza_operatore.xml" << receipt("", "00L6M75260244336") << int(Outcome::NoOperator) << 1
        << QStringLiteral("Non trovato nei diagnostici riferimenti al codice "
                          "fiscale operatore. Procedura annullata");
    // Never written, so the file cannot be read.
    QTest::newRow("missing file") << "manca.xml" << QByteArray() << int(Outcome::Unreadable) << 0
                                  << QStringLiteral("manca.xml non può essere letto");
}

// Nothing changes, the file is reported, and with no match anywhere the closing message follows.
void TestReceiptLoading::fileThatIsNoUsableReceipt()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, outcome);
    QFETCH(int, receipts);
    QFETCH(QString, message);
    QString path = name;
    // Empty content means the name is a fixture path, or a file that must stay absent.
    if (!content.isEmpty())
        m_home->writeFile(name, content);
    // Relative names are resolved inside the home, where writeFile put them.
    if (!QFileInfo(name).isAbsolute())
        path = m_home->file(name);
    const auto result = load({path}, true);
    QCOMPARE(int(result.files.value(0).outcome), outcome);
    QVERIFY(result.files[0].failed());
    QCOMPARE(result.counters.receipts, receipts);
    QCOMPARE(result.counters.updated, 0);
    // first still holds exactly the row init stored.
    QCOMPARE(receiptColumns(first),
             QStringList({QStringLiteral("<null>||<null>|<null>|<null>|<null>|<null>")}));
    const QStringList texts = m_dialogs.texts();
    // An empty expected message, as in the no match row, skips the check on the first text.
    QVERIFY2(message.isEmpty() || texts.value(0).contains(message),
             qPrintable(texts.join(QLatin1Char('\n'))));
    // Every row ends with the no-match closing message, because no file matched a request.
    QCOMPARE(texts.last(), ReceiptLoader::noMatchMessage());
    QCOMPARE(m_dialogs.last().title, QStringLiteral("Caricamento Diagnositici"));
    // Nothing was attached, though attach was requested.
    QVERIFY(QDir(m_settings.attachmentsFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

// The second request of the receipt cannot be written: the first keeps its old
// columns, and the next file is loaded.
void TestReceiptLoading::failureHalfWayKeepsNothingOfTheFile()
{
    const QString block = second;
    // A trigger refuses updates to second only. SQLite raises from the trigger body; the other
    // engine raises through a PL/pgSQL function. The negated exec asserts each statement
    // succeeded.
    if (m_db->engine() == Engine::Sqlite) {
        QVERIFY(!m_db->exec(QStringLiteral("CREATE TRIGGER blocca BEFORE UPDATE ON A_DATIGENERALI WHEN "
                                           "NEW.CODICE_UNIVOCO='") +
                            block + QStringLiteral("' BEGIN SELECT RAISE(ABORT, 'riga bloccata'); END")));
    } else {
        QVERIFY(
            !m_db->exec(QStringLiteral("CREATE FUNCTION blocca() RETURNS trigger AS $$ BEGIN IF "
                                       "NEW.CODICE_UNIVOCO = '") +
                        block +
                        QStringLiteral("' THEN RAISE EXCEPTION 'riga bloccata'; END IF; RETURN NEW; END $$ "
                                       "LANGUAGE plpgsql")));
        QVERIFY(!m_db->exec(QStringLiteral(
            "CREATE TRIGGER blocca BEFORE UPDATE ON A_DATIGENERALI FOR EACH ROW EXECUTE FUNCTION blocca()")));
    }
    // The first receipt updates first and then fails on second. The second receipt names first
    // only.
    const auto result =
        load({fixture("ricevuta_tre_indagini.xml"), fixture("ricevuta_ok_con_anomalia.xml")}, true);
    QCOMPARE(result.files.size(), 2);
    QCOMPARE(result.files[0].outcome, Outcome::Failed);
    QVERIFY(result.files[0].detail.contains(QStringLiteral("riga bloccata")));
    QCOMPARE(result.files[1].outcome, Outcome::Matched);
    // Both files count as receipts, but only the second file's single update survives.
    QCOMPARE(result.counters.receipts, 2);
    QCOMPARE(result.counters.updated, 1);
    // The first request holds the second receipt only; the blocked one is untouched.
    QCOMPARE(receiptColumns(first).value(0).section(QLatin1Char('|'), 2, 2),
             QStringLiteral("RIC-2026-00028"));
    QCOMPARE(receiptColumns(second),
             QStringList({QStringLiteral("<null>||<null>|<null>|<null>|<null>|<null>")}));
    QVERIFY(m_dialogs.texts().value(0).startsWith(QStringLiteral("Errore: ")));
    // The failed file leaves no attachment folder.
    QVERIFY(!QFileInfo::exists(m_settings.attachmentsFolder + QStringLiteral("INDAGINE_") + second));
}

// A value longer than its column is cut to the width and the cut logged, on every engine.
void TestReceiptLoading::longValuesAreCut()
{
    // 200 characters against a column that the test expects cut to 150.
    const QByteArray subject(200, 'x');
    m_home->writeFile(QStringLiteral("lunga.xml"),
                      receipt("12345678901", "00L6M75260244336", "<OGGETTO>" + subject + "</OGGETTO>"));
    const auto result = load({m_home->file(QStringLiteral("lunga.xml"))});
    QCOMPARE(result.files.value(0).outcome, Outcome::Matched);
    // Section 5 is DIA_OGGETTO.
    QCOMPARE(receiptColumns(first).value(0).section(QLatin1Char('|'), 5, 5), QString(150, QLatin1Char('x')));
    QFile log(m_home->file(QStringLiteral("DebugList.txt")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains("(CAMPOTRONCATO:) DIA_OGGETTO"));
}

// "receipts": one line per file, then the counters; exit 1 when a file was of no use.
void TestReceiptLoading::headlessCommand()
{
    m_db.reset(); // the command opens its own connection
    const QString three = fixture("ricevuta_tre_indagini.xml");
    const QString response = QStringLiteral(RESPONSES_DIR "/positiva.xml");
    // A usable receipt plus a response file, without attaching. The response file is of no use, so
    // the exit code is 1.
    const CliOutput mixed = runCli(
        m_home->path(), {QStringLiteral("receipts"), QStringLiteral("--non-allegare"), three, response});
    QCOMPARE(mixed.code, 1);
    // One output line per file in argument order, the first listing the closed requests, then a
    // line of four counters.
    QCOMPARE(mixed.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             QStringList({three + QStringLiteral(": ricevuta caricata, indagini chiuse: ") + first +
                              QStringLiteral(", ") + second,
                          response + QStringLiteral(": non è una ricevuta di diagnostico"),
                          QStringLiteral("TIE=1 TEP=2 TIC=2 TICPV=2")}));
    const CliOutput again = runCli(m_home->path(), {QStringLiteral("receipts"), three});
    QCOMPARE(again.code, 0);
    // On the rerun only the last counter drops to 0, as firstTime does in sameReceiptTwice.
    QVERIFY(again.out.endsWith(QStringLiteral("TIE=1 TEP=2 TIC=2 TICPV=0\n")));
    // No files at all gives exit code 2, distinct from the 1 for an unusable file.
    QCOMPARE(runCli(m_home->path(), {QStringLiteral("receipts")}).code, 2);
}

QTEST_GUILESS_MAIN(TestReceiptLoading)
#include "test_receipt_loading.moc"
