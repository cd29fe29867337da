/*
 * Tests ResponseGenerator from the selected request to the written file: a run takes its target
 * from Options::path or from the file dialog of ScriptedDialogs, writes the XML, updates the
 * request row in A_DATIGENERALI and shows its messages through the same dialogs. The tests compare
 * the written bytes with reference documents after test::canonical, and read back the shown
 * messages, the request row and the files in out. Refusals, a missing folder, a folder standing at
 * the target, a commit the database refuses and a No to the overwrite question are each shown to
 * leave the request row unchanged and add no file. Further cases cover the attachment policy, the
 * stored format version and a character XML cannot hold.
 */
#include <QtTest>

#include "NegativeAnswerRecording.h"
#include "ResponseGenerator.h"
#include "ResponseRequests.h"
#include "ScriptedDialogs.h"
#include "SettingsStore.h"
#include "TestHome.h"
#include "XmlCanonical.h"

using namespace vespo;
namespace r = vespo::test::responses;

using test::canonical;
using test::readFile;

class TestResponseGeneration : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void init();
    void documents_data();
    void documents();
    void positiveRecordsTheRequest();
    void refusals();
    void unwritableFolderChangesNothing();
    void failedRenameChangesNothing();
    void overwriteNoChangesNothing();
    void failedCommitKeepsTheReplacedFile();
    void attachmentPolicy();
    void storedFormatVersion();
    void characterXmlCannotHoldIsReported();

  private:
    std::unique_ptr<test::TestHome> m_home;
    std::unique_ptr<Database> m_db;
    // Rebuilt in init with the home path and a start date; attachmentPolicy changes its policy
    // between cases.
    RunSettings m_settings;
    // Records the messages shown and the file dialog titles and hands out queued answers; tests
    // replace it with a new one to drop what an earlier run left.
    test::ScriptedDialogs m_dialogs;

    // Paths under the out folder that init creates.
    QString target(const QString& name) const { return m_home->file(QStringLiteral("out/") + name); }
    // The request's A_DATIGENERALI row as text, taken before and after a run to show a refused or
    // failed run left it unchanged.
    QStringList requestRow(const QString& code)
    {
        return test::rows(*m_db, QStringLiteral("SELECT * FROM A_DATIGENERALI WHERE CODICE_UNIVOCO=?"),
                          {code});
    }
};

void TestResponseGeneration::init()
{
    VESPO_REQUIRE_BACKEND();
    m_home = std::make_unique<test::TestHome>();
    QVERIFY(m_home->install());
    m_db = m_home->open();
    QVERIFY(m_db);
    // The out folder must exist; unwritableFolderChangesNothing instead aims at a folder that does
    // not exist.
    QVERIFY(QDir().mkpath(m_home->file(QStringLiteral("out"))));
    m_settings = RunSettings();
    m_settings.home = m_home->path();
    // Start date in the dd/MM/yyyy text form, from TestHome::today().
    m_settings.startDate = test::TestHome::today().toString(QStringLiteral("dd/MM/yyyy"));
    // Reset so that queued answers and recorded messages do not carry over between test functions.
    m_dialogs = test::ScriptedDialogs();
}

void TestResponseGeneration::documents_data()
{
    // Rows name the kind of answer, the TIPO_RICHIESTA of the request, the reference document to
    // match and the banner expected in the completion message.
    QTest::addColumn<QString>("kind"); // positive, negative, documents
    QTest::addColumn<QString>("type"); // TIPO_RICHIESTA
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("banner");
    QTest::newRow("positive") << "positive"
                              << "1"
                              << "positiva.xml"
                              << "*** RISPOSTA POSITIVA  ***";
    QTest::newRow("negative") << "negative"
                              << "1"
                              << "negativa.xml"
                              << "*** RISPOSTA NEGATIVA  ***";
    QTest::newRow("documents") << "documents"
                               << "4"
                               << "documenti.xml"
                               << "*** RISPOSTA ULTERIORE DOCUMENTAZIONE ***";
    // A documents answer recorded on a type 1 request gets the negative banner but has its own
    // reference document.
    QTest::newRow("documents on a type 1 request") << "documents"
                                                   << "1"
                                                   << "documenti_su_tipo_1.xml"
                                                   << "*** RISPOSTA NEGATIVA  ***";
}

void TestResponseGeneration::documents()
{
    QFETCH(QString, kind);
    QFETCH(QString, type);
    QFETCH(QString, reference);
    QFETCH(QString, banner);
    // The positive case starts from r::addPositive; the others add a bare request and record a
    // negative or documents answer on it, which switches to Mode::NegativeOrDocuments.
    QString code = r::positiveCode;
    auto mode = ResponseGenerator::Mode::Positive;
    if (kind == QLatin1String("positive")) {
        QVERIFY(r::addPositive(*m_db));
    } else {
        code = kind == QLatin1String("negative") ? r::negativeCode : r::documentsCode;
        QVERIFY(r::addRequest(*m_db, code, type, QVariant()));
        const auto recorded = NegativeAnswerRecording(*m_db).record(
            code,
            kind == QLatin1String("negative") ? NegativeAnswerRecording::Kind::Negative
                                              : NegativeAnswerRecording::Kind::Documents,
            QStringLiteral("05/03/2026"), QStringLiteral("7"));
        QVERIFY(recorded.outcome == NegativeAnswerRecording::Outcome::Recorded);
        mode = ResponseGenerator::Mode::NegativeOrDocuments;
    }
    // The file dialog returns a name with no extension; the expected result path shows that .xml
    // is added.
    m_dialogs.answerFile(target(QStringLiteral("risposta")));
    int refreshed = 0;
    // No attachment callback is given; the second callback counts refreshes, expected once for the
    // run.
    ResponseGenerator generator(*m_db, m_dialogs, m_settings, {{}, [&] { ++refreshed; }});
    ResponseGenerator::Options options;
    // positiveOnly is set for the positive mode alone.
    options.positiveOnly = mode == ResponseGenerator::Mode::Positive;
    const auto result = generator.run(code, mode, options);
    QVERIFY2(result.written(), qPrintable(result.reason));
    QCOMPARE(result.path, target(QStringLiteral("risposta.xml")));
    // One file dialog, titled with the request code.
    QCOMPARE(m_dialogs.fileDialogTitles, QStringList{QStringLiteral("Crea XML di RISPOSTA Num. ") + code});

    const QByteArray written = readFile(result.path);
    // The XML declaration is checked on the raw bytes: version 1.0 and no encoding attribute.
    QVERIFY(written.startsWith("<?xml version=\"1.0\"?>"));
    // Both sides pass through test::canonical before the comparison; references are read from
    // RESPONSES_DIR.
    QCOMPARE(canonical(written), canonical(readFile(QStringLiteral(RESPONSES_DIR "/") + reference)));

    QCOMPARE(m_dialogs.shown.size(), 1);
    QCOMPARE(m_dialogs.last().title, QStringLiteral("Documento di risposta ad una indagine"));
    QCOMPARE(m_dialogs.last().icon, Icon::Information);
    // The completion text splits on carriage returns into six lines: the path at index 1, the
    // banner at 3 and the closing instruction at 5.
    const QStringList lines = m_dialogs.last().text.split(QLatin1Char('\r'));
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines[1], QStringLiteral("Documento ") + result.path + QStringLiteral(" creato."));
    QCOMPARE(lines[3].trimmed(), banner);
    // The banner line carries whitespace padding: the 26-character positive or negative banner
    // sits in a 70-character line (26 + 44), the 41-character documents banner in a 73-character
    // line (41 + 32).
    QCOMPARE(lines[3].size() - banner.size(), banner.contains(QLatin1String("DOCUMENTAZIONE")) ? 32 : 44);
    QVERIFY(
        lines[5].startsWith(QStringLiteral("Firmare DIGITALMENTE il documento e spedire via PEC al mittente "
                                           "dell''indagine ricevuta")));
    // The sentence about the requested documentation ends the line just when the documents banner
    // is shown.
    QCOMPARE(lines[5].endsWith(QStringLiteral("insieme alla documentazione richiesta.")),
             banner.contains(QLatin1String("DOCUMENTAZIONE")));
    QCOMPARE(refreshed, 1);
}

void TestResponseGeneration::positiveRecordsTheRequest()
{
    QVERIFY(r::addPositive(*m_db));
    ResponseGenerator generator(*m_db, m_dialogs, m_settings);
    ResponseGenerator::Options options;
    // A given path skips the file dialog, which has no answer queued here.
    options.path = target(QStringLiteral("p.xml"));
    QVERIFY(generator.run(r::positiveCode, ResponseGenerator::Mode::Positive, options).written());
    Query q =
        m_db->query(QStringLiteral("SELECT * FROM A_DATIGENERALI WHERE CODICE_UNIVOCO=?"), {r::positiveCode});
    QVERIFY(q.next());
    // The run's date is stored as dd/MM/yyyy and, in DTRIS, as yyyyMMdd; progressive number and
    // total are 1 for this single document.
    QCOMPARE(q.text(QStringLiteral("DATA_RISPOSTA")), QStringLiteral("07/03/2026"));
    QCOMPARE(q.text(QStringLiteral("DTRIS")), QStringLiteral("20260307"));
    QCOMPARE(q.text(QStringLiteral("XML_CREATO")), QStringLiteral("07/03/2026"));
    QCOMPARE(q.text(QStringLiteral("NUMERO_PROGRESSIVO")), QStringLiteral("1"));
    QCOMPARE(q.text(QStringLiteral("NUMERO_TOTALE")), QStringLiteral("1"));
    // A receipt loaded before: only its outcome is emptied.
    QVERIFY(!q.isNull(QStringLiteral("DIA_ESITO")));
    QCOMPARE(q.text(QStringLiteral("DIA_ESITO")), QString());
    QCOMPARE(q.text(QStringLiteral("DIA_DATA")), QStringLiteral("02/03/2026"));
    // The requested transaction keeps the defaults it was written with.
    QCOMPARE(test::rows(*m_db,
                        QStringLiteral("SELECT DIVISA, IMPORTO FROM A_OPERAZIONI WHERE CODICE_UNIVOCO=?"),
                        {r::positiveCode}),
             QStringList{QStringLiteral("EUR|0")});
}

void TestResponseGeneration::refusals()
{
    // One request with no answer recorded, and a positive one whose DATA_RISPOSTA is then cleared.
    QVERIFY(r::addRequest(*m_db, r::negativeCode, QStringLiteral("1"), QVariant()));
    QVERIFY(r::addPositive(*m_db));
    QVERIFY(!m_db->exec(QStringLiteral("UPDATE A_DATIGENERALI SET DATA_RISPOSTA=NULL WHERE CODICE_UNIVOCO=?"),
                        {r::positiveCode}));
    // Snapshot of the positive row, compared once the three refusals are over.
    const QStringList before = requestRow(r::positiveCode);
    // A case gives the code selected, the positiveOnly option, and the expected outcome and
    // message.
    struct Case
    {
        QString code;
        bool positiveOnly;
        ResponseGenerator::Outcome outcome;
        QString text;
        QString title;
    } cases[] = {
        {QString(), true, ResponseGenerator::Outcome::NotSelected,
         QStringLiteral("Selezionare una indagine prima di creare la risposta"),
         QStringLiteral("Indagine non selezionata")},
        {r::negativeCode, true, ResponseGenerator::Outcome::NoPositiveAnswer,
         QStringLiteral(
             "Per l'indagine selezionata NON è stata registrata una risposta positiva. Funzione Annullata."),
         QStringLiteral("Riposta POSITIVA non registrata")},
        {r::positiveCode, true, ResponseGenerator::Outcome::NotRegistered,
         QStringLiteral(
             "Per l'indagine selezionata non è stata registrata una risposta OPPURE non sono stati "
             "registrati correttamente i SOGGETTI."),
         QStringLiteral("Risposta non trovata")},
    };
    // No code gives NotSelected, the request without an answer gives NoPositiveAnswer, and the
    // positive request without DATA_RISPOSTA gives NotRegistered.
    for (const Case& c : cases) {
        // New dialogs per case so that shown holds this case's message alone; a file answer is
        // queued though no case is expected to write.
        m_dialogs = test::ScriptedDialogs();
        m_dialogs.answerFile(target(QStringLiteral("x.xml")));
        ResponseGenerator generator(*m_db, m_dialogs, m_settings);
        ResponseGenerator::Options options;
        options.positiveOnly = c.positiveOnly;
        const auto result = generator.run(c.code, ResponseGenerator::Mode::Positive, options);
        QCOMPARE(result.outcome, c.outcome);
        // started stays false: the refusal comes before writing begins, and no x.xml appears.
        QVERIFY(!result.started);
        QCOMPARE(m_dialogs.shown.size(), 1);
        QCOMPARE(m_dialogs.last().text, c.text);
        QCOMPARE(m_dialogs.last().title, c.title);
        QCOMPARE(m_dialogs.last().icon, Icon::Information);
        QVERIFY(!QFile::exists(target(QStringLiteral("x.xml"))));
    }
    QCOMPARE(requestRow(r::positiveCode), before);
}

void TestResponseGeneration::unwritableFolderChangesNothing()
{
    QVERIFY(r::addPositive(*m_db));
    const QStringList before = requestRow(r::positiveCode);
    const QStringList transactionsBefore = test::rows(*m_db, QStringLiteral("SELECT * FROM A_OPERAZIONI"));
    // The target sits in manca, a folder that does not exist under the home.
    const QString path = m_home->file(QStringLiteral("manca/risposta.xml"));
    m_dialogs.answerFile(path);
    ResponseGenerator generator(*m_db, m_dialogs, m_settings);
    const auto result = generator.run(r::positiveCode, ResponseGenerator::Mode::Positive, {});
    // Unlike a refusal, the run had started when it failed, yet neither the folder nor the file is
    // created and the rows stay as they were.
    QCOMPARE(result.outcome, ResponseGenerator::Outcome::Failed);
    QVERIFY(result.failed);
    QVERIFY(result.started);
    QVERIFY(!QFile::exists(path));
    QVERIFY(!QFileInfo::exists(m_home->file(QStringLiteral("manca"))));
    QCOMPARE(requestRow(r::positiveCode), before);
    QCOMPARE(test::rows(*m_db, QStringLiteral("SELECT * FROM A_OPERAZIONI")), transactionsBefore);
    QCOMPARE(m_dialogs.shown.size(), 1);
    QCOMPARE(m_dialogs.last().icon, Icon::Critical);
    // The critical message says the folder does not exist.
    QVERIFY2(m_dialogs.last().text.contains(QStringLiteral("non esiste")), qPrintable(m_dialogs.last().text));
}

void TestResponseGeneration::failedRenameChangesNothing()
{
    // The document is written and the row changed before the file goes into place:
    // a target the file cannot replace (a folder) undoes the row's change.
    QVERIFY(r::addPositive(*m_db));
    const QStringList before = requestRow(r::positiveCode);
    const QStringList transactionsBefore = test::rows(*m_db, QStringLiteral("SELECT * FROM A_OPERAZIONI"));
    const QString path = target(QStringLiteral("cartella.xml"));
    // A folder, with a subfolder inside, already stands at the target path, so the written file
    // cannot take its place.
    QVERIFY(QDir().mkpath(path + QStringLiteral("/dentro")));
    m_dialogs.answerFile(path);
    m_dialogs.answer(Answer::Yes); // replace what is there
    ResponseGenerator generator(*m_db, m_dialogs, m_settings);
    const auto result = generator.run(r::positiveCode, ResponseGenerator::Mode::Positive, {});
    QCOMPARE(result.outcome, ResponseGenerator::Outcome::Failed);
    QCOMPARE(requestRow(r::positiveCode), before);
    QCOMPARE(test::rows(*m_db, QStringLiteral("SELECT * FROM A_OPERAZIONI")), transactionsBefore);
    QVERIFY(QFileInfo(path).isDir());
    // out holds just that folder afterwards, with no other entry left beside it.
    QCOMPARE(QDir(m_home->file(QStringLiteral("out"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("cartella.xml")});
    QVERIFY2(m_dialogs.last().text.contains(QStringLiteral("esiste una cartella con quel nome")),
             qPrintable(m_dialogs.last().text));
    QCOMPARE(m_dialogs.last().icon, Icon::Critical);
}

void TestResponseGeneration::failedCommitKeepsTheReplacedFile()
{
    if (m_db->engine() != Engine::Sqlite)
        QSKIP("the refused commit is made with a deferred constraint of SQLite");
    // A constraint checked at the commit refuses it after the file went into place.
    for (const char* sql : {"PRAGMA foreign_keys=ON", "CREATE TABLE T_MANCA (ID INTEGER PRIMARY KEY)",
                            "CREATE TABLE T_GUARDIA (ID INTEGER REFERENCES T_MANCA(ID) DEFERRABLE INITIALLY "
                            "DEFERRED)",
                            "CREATE TRIGGER T_FALLISCE AFTER UPDATE ON A_DATIGENERALI BEGIN INSERT INTO "
                            "T_GUARDIA VALUES (1); END"})
        QVERIFY(!m_db->exec(QString::fromLatin1(sql)));
    QVERIFY(r::addPositive(*m_db));
    const QStringList before = requestRow(r::positiveCode);
    const QString path = target(QStringLiteral("esistente.xml"));
    // An existing file holding "vecchio", to be replaced on Yes.
    m_home->writeFile(QStringLiteral("out/esistente.xml"), "vecchio");
    m_dialogs.answerFile(path);
    m_dialogs.answer(Answer::Yes); // replace it
    ResponseGenerator generator(*m_db, m_dialogs, m_settings);
    const auto result = generator.run(r::positiveCode, ResponseGenerator::Mode::Positive, {});
    QCOMPARE(result.outcome, ResponseGenerator::Outcome::Failed);
    // The old bytes are back even though the new file had gone into place before the commit
    // failed, and the request row is unchanged.
    QCOMPARE(readFile(path), QByteArray("vecchio"));
    QCOMPARE(requestRow(r::positiveCode), before);
    // No second file is left in out.
    QCOMPARE(QDir(m_home->file(QStringLiteral("out"))).entryList(QDir::Files),
             QStringList{QStringLiteral("esistente.xml")});
    // The message reports a database error.
    QVERIFY2(m_dialogs.last().text.contains(QStringLiteral("errore del database")),
             qPrintable(m_dialogs.last().text));
}

void TestResponseGeneration::overwriteNoChangesNothing()
{
    QVERIFY(r::addPositive(*m_db));
    const QStringList before = requestRow(r::positiveCode);
    const QString path = target(QStringLiteral("esistente.xml"));
    m_home->writeFile(QStringLiteral("out/esistente.xml"), "vecchio");
    m_dialogs.answerFile(path);
    // No to the overwrite question: the run ends as KeptExisting without touching the file or the
    // row.
    m_dialogs.answer(Answer::No);
    ResponseGenerator generator(*m_db, m_dialogs, m_settings);
    const auto result = generator.run(r::positiveCode, ResponseGenerator::Mode::Positive, {});
    QCOMPARE(result.outcome, ResponseGenerator::Outcome::KeptExisting);
    QCOMPARE(m_dialogs.last().text, QStringLiteral("Vuoi sovrascrivere il file esistente?"));
    QCOMPARE(m_dialogs.last().title, QStringLiteral("Conferma sovrascrittura"));
    QCOMPARE(readFile(path), QByteArray("vecchio"));
    QCOMPARE(requestRow(r::positiveCode), before);
    QCOMPARE(QDir(m_home->file(QStringLiteral("out"))).entryList(QDir::Files),
             QStringList{QStringLiteral("esistente.xml")});

    // Yes replaces it.
    m_dialogs.answerFile(path);
    m_dialogs.answer(Answer::Yes);
    QVERIFY(generator.run(r::positiveCode, ResponseGenerator::Mode::Positive, {}).written());
    QVERIFY(readFile(path).startsWith("<?xml"));
    // The new document replaces the old one in place, leaving a single file.
    QCOMPARE(QDir(m_home->file(QStringLiteral("out"))).entryList(QDir::Files),
             QStringList{QStringLiteral("esistente.xml")});
}

void TestResponseGeneration::attachmentPolicy()
{
    QVERIFY(r::addPositive(*m_db));
    // A case sets the Response policy, queues the answers the policy should use up, and says
    // whether the attachment callback runs.
    struct Case
    {
        AttachmentPolicy::Mode mode;
        QList<Answer> answers;
        bool attached;
    } cases[] = {
        {AttachmentPolicy::Mode::Always, {}, true},
        {AttachmentPolicy::Mode::Ask, {Answer::No}, false},
        {AttachmentPolicy::Mode::Ask, {Answer::Yes}, true},
        {AttachmentPolicy::Mode::Never, {}, false},
    };
    for (const Case& c : cases) {
        m_dialogs = test::ScriptedDialogs();
        for (Answer a : c.answers)
            m_dialogs.answer(a);
        m_settings.policy.set(AttachmentPolicy::Operation::Response, c.mode);
        QStringList attached;
        // Stays -1 unless the callback runs.
        int messagesWhenAttached = -1;
        // The attachment callback records code and path and the number of messages shown at that
        // moment, and returns an empty QString; the second callback is left empty.
        ResponseGenerator generator(*m_db, m_dialogs, m_settings,
                                    {[&](const QString& code, const QString& path) {
                                         attached << code + QLatin1Char('|') + path;
                                         messagesWhenAttached = int(m_dialogs.shown.size());
                                         return QString();
                                     },
                                     {}});
        ResponseGenerator::Options options;
        options.path = target(QStringLiteral("a.xml"));
        QVERIFY(generator.run(r::positiveCode, ResponseGenerator::Mode::Positive, options).written());
        QCOMPARE(attached.size(), c.attached ? 1 : 0);
        // Under Ask the queued answer is used up; Always and Never queue none.
        QVERIFY(m_dialogs.answers.isEmpty());
        if (c.attached) {
            QCOMPARE(attached.first(), r::positiveCode + QLatin1Char('|') + options.path);
            // A positive response is filed before the completion message.
            QCOMPARE(messagesWhenAttached, int(c.answers.size()));
        }
    }
}

void TestResponseGeneration::storedFormatVersion()
{
    QVERIFY(r::addPositive(*m_db));
    // write returns an empty value on success; the version stored under XML and VERSIONE is the
    // one the document must carry in VERSIONE_RIFERIMENTO.
    QVERIFY(!SettingsStore(*m_db).write(QStringLiteral("XML"), QStringLiteral("VERSIONE"),
                                        QStringLiteral("01.02.00")));
    ResponseGenerator generator(*m_db, m_dialogs, m_settings);
    ResponseGenerator::Options options;
    options.path = target(QStringLiteral("v.xml"));
    QVERIFY(generator.run(r::positiveCode, ResponseGenerator::Mode::Positive, options).written());
    QVERIFY(readFile(options.path).contains("<VERSIONE_RIFERIMENTO>01.02.00</VERSIONE_RIFERIMENTO>"));
}

void TestResponseGeneration::characterXmlCannotHoldIsReported()
{
    QVERIFY(r::addPositive(*m_db));
    // Puts control character 0x01 into NOME of the PF subjects.
    QVERIFY(!m_db->exec(QStringLiteral("UPDATE B_SOGGETTI SET NOME=? WHERE TIPO=?"),
                        {QStringLiteral("MA\x01RIO"), QStringLiteral("PF")}));
    ResponseGenerator generator(*m_db, m_dialogs, m_settings);
    ResponseGenerator::Options options;
    options.path = target(QStringLiteral("c.xml"));
    QVERIFY(generator.run(r::positiveCode, ResponseGenerator::Mode::Positive, options).written());
    // The element is left out, the document stays well formed and the user is told.
    const QByteArray xml = readFile(options.path);
    QVERIFY(!canonical(xml).join(QLatin1Char('\n')).contains(QLatin1String("ERROR")));
    QCOMPARE(xml.count("<NOME>"), 2); // the echoed subject and the link's person
    // Two messages: the report of the character first, then the completion message.
    QCOMPARE(m_dialogs.shown.size(), 2);
    // The report names the element and quotes the raw value with the character in it.
    QCOMPARE(m_dialogs.shown.first().text, QStringLiteral("Errore: Numero 1 carattere non ammesso in XML "
                                                          "nell'elemento NOME Valore: MA\x01RIO"));
}

QTEST_GUILESS_MAIN(TestResponseGeneration)
#include "test_response_generation.moc"
