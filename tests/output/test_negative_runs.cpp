/*
 * Tests negative responses for several requests, written either one file per request or merged
 * into one file per group of operator, authority and requesting structure. NegativeBulkRun writes
 * single files, shows scripted file and attachment dialogs and records each response in
 * A_DATIGENERALI. MergePreparation fills BASE_CSR with one row per group, and MergedResponses
 * writes the grouped files, which are compared with reference files. init gives each test a fresh
 * home, database, out folder, settings and scripted answers; ScriptedDialogs answers are used in
 * the order they were queued.
 */
#include <QtTest>

#include "MergePreparation.h"
#include "MergedResponses.h"
#include "NegativeBulkRun.h"
#include "ResponseRequests.h"
#include "ScriptedDialogs.h"
#include "TestHome.h"
#include "XmlCanonical.h"

using namespace vespo;
namespace r = vespo::test::responses;

// Negative responses of many requests: one file each, or merged by operator,
// authority and requesting structure.
class TestNegativeRuns : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void init();
    void singleFilesRecordBeforeWriting();
    void cancelledDialogStopsTheRun();
    void attachmentQuestionPerFile();
    void authority_data();
    void authority();
    void mergedFiles();
    void overwriteRefusedInTheMiddle();

  private:
    // With no name this gives the out folder itself.
    QString out(const QString& name = {}) const { return m_home->file(QStringLiteral("out/") + name); }
    // Returns the first result row, its columns joined by '|' with NULL shown as <null>, as the
    // expected strings show; empty when no row matches.
    QString row(const QString& code, const QString& columns)
    {
        return test::rows(*m_db,
                          QStringLiteral("SELECT ") + columns +
                              QStringLiteral(" FROM A_DATIGENERALI WHERE CODICE_UNIVOCO=?"),
                          {code})
            .value(0);
    }
    // Three requests of one operator: two of structure 123, one of 12345 asking for documents.
    void addThree()
    {
        // The two requests of structure 123 are added around the documents request rather than
        // next to each other.
        const struct
        {
            QString code, structure, type;
        } requests[] = {{QStringLiteral("01234567890-NEG-A2"), QStringLiteral("123"), QStringLiteral("1")},
                        {QStringLiteral("01234567890-DOC-G1"), QStringLiteral("12345"), QStringLiteral("4")},
                        {QStringLiteral("01234567890-NEG-A1"), QStringLiteral("123"), QStringLiteral("1")}};
        for (const auto& q : requests) {
            QVERIFY(r::addRequest(*m_db, q.code, q.type, QVariant()));
            // ENTE starts empty, so the runs must fill it with the operator.
            QVERIFY(!m_db->exec(QStringLiteral("UPDATE A_DATIGENERALI SET CODICE_STRUTTURA_RICHIEDENTE=?, "
                                               "ENTE=? WHERE CODICE_UNIVOCO=?"),
                                {q.structure, QStringLiteral(""), q.code}));
            // Each entry carries the code, operator, structure and a fixed authority name for
            // MergePreparation.
            m_three.append({q.code, QStringLiteral("01234567890"), q.structure,
                            QStringLiteral("Direzione Provinciale di Roma")});
        }
    }

    // Replaced in each init, so no database or file outlives a test.
    std::unique_ptr<test::TestHome> m_home;
    std::unique_ptr<Database> m_db;
    RunSettings m_settings;
    test::ScriptedDialogs m_dialogs;
    QList<MergePreparation::Request> m_three;
};

void TestNegativeRuns::init()
{
    VESPO_REQUIRE_BACKEND();
    m_home = std::make_unique<test::TestHome>();
    QVERIFY(m_home->install());
    m_db = m_home->open();
    QVERIFY(m_db);
    QVERIFY(QDir().mkpath(out()));
    m_settings = RunSettings();
    m_settings.home = m_home->path();
    m_settings.startDate = test::TestHome::today().toString(QStringLiteral("dd/MM/yyyy"));
    // No attachments by default; tests that need them change the policy.
    m_settings.policy.set(AttachmentPolicy::Operation::Response, AttachmentPolicy::Mode::Never);
    m_dialogs = test::ScriptedDialogs();
    m_three.clear();
}

void TestNegativeRuns::singleFilesRecordBeforeWriting()
{
    addThree();
    const QStringList codes{m_three[0].code, m_three[1].code};
    // Preset to 9 so the expected 1 shows the run resets the response number.
    QVERIFY(
        !m_db->exec(QStringLiteral("UPDATE A_DATIGENERALI SET NUMERO_PROGRESSIVO=?"), {QStringLiteral("9")}));
    NegativeBulkRun::Options options;
    options.folder = out();
    QList<int> steps;
    const auto result =
        NegativeBulkRun(*m_db, m_dialogs, m_settings).run(codes, options, [&](int done, int total) {
            QCOMPARE(total, 2);
            steps << done;
        });
    QVERIFY(result.allWritten());
    QCOMPARE(steps, (QList<int>{0, 1, 2}));
    QCOMPARE(m_dialogs.shown.size(), 0); // no completion message per file
    // The run records the operator as ENTE, both flags 0, the marked date, DTRIS, response 1 of 1
    // and XML_CREATO.
    QCOMPARE(row(codes[0], QStringLiteral("ENTE, ESISTONO_RAPPORTI, ESISTONO_OEXTRA, DATA_RISPOSTA, DTRIS, "
                                          "NUMERO_PROGRESSIVO, NUMERO_TOTALE, XML_CREATO")),
             QStringLiteral("01234567890|0|0|07/03/2026 (Negativa)|20260307|1|1|07/03/2026"));
    // The type "4" request is recorded with accounts present and a "(Documenti)" mark.
    QCOMPARE(row(codes[1], QStringLiteral("ESISTONO_RAPPORTI, DATA_RISPOSTA")),
             QStringLiteral("1|07/03/2026 (Documenti)"));
    // The files carry what was recorded: the operator as ENTE and the response number 1.
    for (const QString& code : codes) {
        const QStringList lines =
            test::canonical(test::readFile(out(code + QStringLiteral("_RISPOSTA.xml"))));
        // The written date has no slashes.
        QCOMPARE(lines.mid(0, 7),
                 (QStringList{QStringLiteral("<TRANSAZIONE>"), QStringLiteral("<ENTE>"),
                              QStringLiteral("  01234567890"), QStringLiteral("</ENTE>"),
                              QStringLiteral("<DATA_RISPOSTA>"), QStringLiteral("  07032026"),
                              QStringLiteral("</DATA_RISPOSTA>")}));
        QCOMPARE(lines.mid(7, 3),
                 (QStringList{QStringLiteral("<NUMERO_PROGRESSIVO_RISPOSTA>"), QStringLiteral("  1"),
                              QStringLiteral("</NUMERO_PROGRESSIVO_RISPOSTA>")}));
    }
    // A request not passed to the run is left untouched.
    QCOMPARE(row(m_three[2].code, QStringLiteral("DATA_RISPOSTA")), QStringLiteral("<null>"));
}

void TestNegativeRuns::cancelledDialogStopsTheRun()
{
    addThree();
    const QStringList codes{m_three[0].code, m_three[1].code, m_three[2].code};
    // No folder is set, so each request asks for a file name; the answer has no extension and the
    // file is written as prima.xml.
    m_dialogs.answerFile(out(QStringLiteral("prima")));
    // An empty answer cancels: the run stops with two items and the third request never gets a
    // dialog.
    m_dialogs.answerFiles({}); // the second dialog cancelled
    const auto result = NegativeBulkRun(*m_db, m_dialogs, m_settings).run(codes, {});
    QVERIFY(result.stopped);
    QCOMPARE(result.items.size(), 2);
    QCOMPARE(result.written(), QStringList{out(QStringLiteral("prima.xml"))});
    QCOMPARE(m_dialogs.fileDialogTitles.size(), 2);
    QCOMPARE(row(codes[0], QStringLiteral("DATA_RISPOSTA")), QStringLiteral("07/03/2026 (Negativa)"));
    // Neither the cancelled request nor the unreached one is recorded.
    QCOMPARE(row(codes[1], QStringLiteral("DATA_RISPOSTA, XML_CREATO")), QStringLiteral("<null>|<null>"));
    QCOMPARE(row(codes[2], QStringLiteral("DATA_RISPOSTA, XML_CREATO")), QStringLiteral("<null>|<null>"));
}

void TestNegativeRuns::attachmentQuestionPerFile()
{
    addThree();
    m_settings.policy.set(AttachmentPolicy::Operation::Response, AttachmentPolicy::Mode::Ask);
    QStringList attached;
    ResponseGenerator::Hooks hooks;
    // Records which code the hook is asked to attach and returns an empty message.
    hooks.attach = [&](const QString& code, const QString&) {
        attached << code;
        return QString();
    };
    // Answers are used in order: No for the first file, Yes for the second, so only the second
    // request is attached.
    m_dialogs.answer(Answer::No);
    m_dialogs.answer(Answer::Yes);
    NegativeBulkRun::Options options;
    options.folder = out();
    QVERIFY(NegativeBulkRun(*m_db, m_dialogs, m_settings, hooks)
                .run({m_three[0].code, m_three[1].code}, options)
                .allWritten());
    QCOMPARE(m_dialogs.texts(), QStringList(2, QStringLiteral("Vuoi ALLEGARE automaticamente la risposta XML "
                                                              "creata alla indagine corrispondente?")));
    QCOMPARE(attached, QStringList{m_three[1].code});
}

void TestNegativeRuns::authority_data()
{
    QTest::addColumn<QString>("structure");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("label");
    // The structure's length picks the authority, and the spaces here are trimmed first: three
    // characters give ADE and Ag. Entrate, while two, four and five give GDF; the name is
    // prefix-authority-structure-yyyyMMdd.xml.
    QTest::newRow("3") << " 123 "
                       << "CF-ADE-123-20260307.xml"
                       << "Ag. Entrate";
    QTest::newRow("2") << "12"
                       << "CF-GDF-12-20260307.xml"
                       << "Guardia di Finanza";
    QTest::newRow("4") << "1234"
                       << "CF-GDF-1234-20260307.xml"
                       << "Guardia di Finanza";
    QTest::newRow("5") << "12345"
                       << "CF-GDF-12345-20260307.xml"
                       << "Guardia di Finanza";
}

void TestNegativeRuns::authority()
{
    QFETCH(QString, structure);
    QFETCH(QString, name);
    QFETCH(QString, label);
    QCOMPARE(MergePreparation::fileName(QStringLiteral("CF"), structure, test::TestHome::today()), name);
    QCOMPARE(MergePreparation::authorityLabel(structure), label);
}

void TestNegativeRuns::mergedFiles()
{
    addThree();
    // SEGNO is blanked so the last check can show the merged run stores "+".
    QVERIFY(!m_db->exec(QStringLiteral("UPDATE A_OPERAZIONI SET SEGNO=?"), {QStringLiteral(" ")}));
    const auto summary = MergePreparation(*m_db).prepare(m_three, test::TestHome::today());
    QVERIFY(!summary.error);
    // The two structure-123 requests form one group and the documents request another, which is
    // why NUMR reads 2 and 1.
    QCOMPARE(summary.groups, 2);
    QCOMPARE(summary.members, 3);
    QCOMPARE(test::rows(*m_db,
                        QStringLiteral("SELECT NOMEF, TPC, CSR, NUMR FROM BASE_CSR WHERE TREC=? "
                                       "ORDER BY NOMEF"),
                        {QStringLiteral("A")}),
             (QStringList{QStringLiteral("01234567890-ADE-123-20260307.xml|Ag. Entrate|123|2"),
                          QStringLiteral("01234567890-GDF-12345-20260307.xml|Guardia di Finanza|12345|1")}));

    int attached = 0;
    // The hook runs once per request, not per file, so two files give three calls.
    MergedResponses merged(*m_db, m_dialogs, m_settings, [&](const QString&, const QString&) {
        ++attached;
        return QString();
    });
    // Set after the object is built, yet attachments are made, so create reads the policy when it
    // runs.
    m_settings.policy.set(AttachmentPolicy::Operation::Response, AttachmentPolicy::Mode::Always);
    const auto result = merged.create(out(), {});
    QVERIFY2(result.complete(), qPrintable(result.reason));
    QCOMPARE(result.written.size(), 2);
    QCOMPARE(attached, 3);
    const struct
    {
        const char* file;
        const char* reference;
    } files[] = {{"01234567890-ADE-123-20260307.xml", "accorpata_ade_123.xml"},
                 {"01234567890-GDF-12345-20260307.xml", "accorpata_gdf_12345.xml"}};
    for (const auto& f : files)
        QCOMPARE(test::canonical(test::readFile(out(QString::fromLatin1(f.file)))),
                 test::canonical(
                     test::readFile(QStringLiteral(RESPONSES_DIR "/") + QString::fromLatin1(f.reference))));
    // Each merged request is recorded with response number 1; structure 123 gets the negative mark
    // and 12345 the documents mark.
    for (const auto& q : std::as_const(m_three))
        QCOMPARE(row(q.code, QStringLiteral("ENTE, DATA_RISPOSTA, NUMERO_PROGRESSIVO, XML_CREATO")),
                 QStringLiteral("01234567890|07/03/2026 (%1)|1|07/03/2026")
                     .arg(q.structure == QLatin1String("123") ? QStringLiteral("Negativa")
                                                              : QStringLiteral("Documenti")));
    // The sign the files carry is stored.
    QCOMPARE(test::rows(*m_db, QStringLiteral("SELECT DISTINCT SEGNO FROM A_OPERAZIONI")),
             QStringList{QStringLiteral("+")});
}

void TestNegativeRuns::overwriteRefusedInTheMiddle()
{
    addThree();
    QVERIFY(!MergePreparation(*m_db).prepare(m_three, test::TestHome::today()).error);
    // The GDF file already exists before the merged run starts.
    QFile existing(out(QStringLiteral("01234567890-GDF-12345-20260307.xml")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("vecchio");
    existing.close();
    // The one queued No refuses overwriting the existing file.
    m_dialogs.answer(Answer::No);
    const auto result = MergedResponses(*m_db, m_dialogs, m_settings).create(out(), {});
    QVERIFY(!result.complete());
    QVERIFY(result.refused);
    QCOMPARE(m_dialogs.shown.size(), 1);
    QCOMPARE(m_dialogs.last().text, QStringLiteral("Il file 01234567890-GDF-12345-20260307.xml esiste già. "
                                                   "Vuoi sovrascrivere il file esistente?"));
    QCOMPARE(m_dialogs.last().title, QStringLiteral("Conferma sovrascrittura"));
    // The ADE file is written and recorded before the GDF file is refused, so its requests have an
    // answer date while the documents request stays unrecorded.
    QCOMPARE(result.written.size(), 1);
    QCOMPARE(test::readFile(existing.fileName()), QByteArray("vecchio"));
    QCOMPARE(row(m_three[2].code, QStringLiteral("DATA_RISPOSTA")), QStringLiteral("07/03/2026 (Negativa)"));
    QCOMPARE(row(m_three[1].code, QStringLiteral("DATA_RISPOSTA, XML_CREATO")),
             QStringLiteral("<null>|<null>"));
    // The partial-result text names the files that were written.
    const QString told = MergedResponses::partialText(result);
    QVERIFY2(told.contains(QStringLiteral("01234567890-ADE-123-20260307.xml")), qPrintable(told));
}

QTEST_GUILESS_MAIN(TestNegativeRuns)
#include "test_negative_runs.moc"
