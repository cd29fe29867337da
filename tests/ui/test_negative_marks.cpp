/*
 * A Qt Test suite that drives the main frame's actions against a fresh home holding four
 * unanswered requests, checking how marks on the request list decide which requests get negative
 * responses, as single files or merged. Each test gets its own home, database, startup and frame
 * from init, and cleanup tears them down again. ScriptedDialogs receives every prompt: answers
 * queued before an action are consumed by it, and what was shown (texts, titles, file dialog
 * titles, review windows) is recorded for the checks. Outcomes are read from the list's row icons
 * and from the database query of requests still lacking a response date.
 */
#include <QtTest>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "FMDI.h"
#include "FMain.h"
#include "FRAcc.h"
#include "GridView.h"
#include "MergePreparation.h"
#include "NegativeResponseCommands.h"
#include "ResponseRequests.h"
#include "ScriptedDialogs.h"
#include "SettingsStore.h"
#include "Startup.h"
#include "TestHome.h"

using namespace vespo;
namespace r = vespo::test::responses;

// The marks of the request list and the negative responses of many requests as
// the user reaches them: popup, menu and toolbar, and the merged files' screen.
class TestNegativeMarks : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void init();
    void cleanup();
    void markAndUnmark();
    void markAllUnmarkTwoThenRun();
    void marksOffWithoutSelection();
    void nothingMarkedToMerge();
    void mergedScreen();
    void checkBeforeBulkAndMergedRuns();

  private:
    // Looks an action up by object name; findChild gives null when none matches, which
    // markAndUnmark checks before anything triggers one.
    QAction* action(const QString& name) { return m_frame->findChild<QAction*>(name); }
    FMain* main() { return m_frame->workspace(); }
    GridView* list() { return main()->requestList(); }
    // Gathers the icon key of every grid row, so a single comparison sees the whole list; an
    // unmarked row gives an empty string.
    QStringList icons()
    {
        QStringList keys;
        for (int row = 0; row < list()->grid()->rowCount(); ++row)
            keys << list()->grid()->icon(row);
        return keys;
    }
    // Clears first, so the given rows replace the selection rather than adding to it; an empty
    // list leaves nothing selected. Rows are selected whole, through their column 0 index.
    void select(const QList<int>& rows)
    {
        list()->selectionModel()->clearSelection();
        for (int row : rows)
            list()->selectionModel()->select(list()->grid()->index(row, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Codes whose DATA_RISPOSTA is still null, sorted, so each created response drops its code
    // from this list. The four codes from init already sort in their own order, so the result can
    // be compared with m_codes directly.
    QStringList toAnswer()
    {
        return test::rows(
            *m_startup->database(),
            QStringLiteral("SELECT CODICE_UNIVOCO FROM A_DATIGENERALI WHERE DATA_RISPOSTA IS NULL "
                           "ORDER BY CODICE_UNIVOCO"));
    }

    std::unique_ptr<test::TestHome> m_home;
    test::ScriptedDialogs m_dialogs;
    std::unique_ptr<Startup> m_startup;
    std::unique_ptr<FMDI> m_frame;
    QStringList m_codes;
};

// The block around the seeding connection ends its lifetime before Startup opens the same home.
void TestNegativeMarks::init()
{
    m_home = std::make_unique<test::TestHome>();
    QVERIFY(m_home->install());
    m_codes = QStringList{QStringLiteral("01234567890-NEG-1"), QStringLiteral("01234567890-NEG-2"),
                          QStringLiteral("01234567890-NEG-3"), QStringLiteral("01234567890-NEG-4")};
    {
        auto db = m_home->open();
        for (const QString& code : std::as_const(m_codes))
            QVERIFY(r::addRequest(*db, code, QStringLiteral("1"), QVariant()));
    }
    // A fresh instance, so queued answers and records from an earlier test don't carry over.
    m_dialogs = test::ScriptedDialogs();
    m_startup = std::make_unique<Startup>(m_home->path(), m_dialogs, test::TestHome::today());
    QVERIFY(m_startup->run());
    m_startup->settings().policy.set(AttachmentPolicy::Operation::Response, AttachmentPolicy::Mode::Never);
    m_frame = std::make_unique<FMDI>(m_startup->settings(), *m_startup->database(), m_dialogs);
    m_frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
    main()->enter();
    // Drops whatever was shown during startup and entry, so each test counts only its own dialogs.
    m_dialogs.shown.clear();
    QCOMPARE(list()->grid()->rowCount(), 4);
}

// Reverse order of creation: the frame holds the settings and database owned by the startup, which
// was built on the home's path.
void TestNegativeMarks::cleanup()
{
    m_frame.reset();
    m_startup.reset();
    m_home.reset();
}

// Marking by selection sets RN on rows 0 and 2; unmarking row 2 turns its icon to MN instead of
// clearing it, and marksActive stays off, unlike SELTUTTE in the next test.
void TestNegativeMarks::markAndUnmark()
{
    for (const char* name : {"SEL", "desel", "SELTUTTE", "RISN", "tb_Sel. TUTTE", "tb_R.N. Multiple"})
        QVERIFY2(action(QString::fromLatin1(name)) && action(QString::fromLatin1(name))->isEnabled(), name);
    select({0, 2});
    action(QStringLiteral("SEL"))->trigger();
    QCOMPARE(icons(), (QStringList{QStringLiteral("RN"), QString(), QStringLiteral("RN"), QString()}));
    select({2});
    action(QStringLiteral("desel"))->trigger();
    QCOMPARE(icons(), (QStringList{QStringLiteral("RN"), QString(), QStringLiteral("MN"), QString()}));
    QVERIFY(!main()->session().marksActive);
    // The marks live in the list: a rebuild clears them.
    main()->rebuildList();
    QCOMPARE(icons(), QStringList(4, QString()));
}

// Yes answers the mark-all question and Cancel the merge question, so all four rows end marked but
// no response is created.
void TestNegativeMarks::markAllUnmarkTwoThenRun()
{
    // The menu entry: mark all, then the merge question, here cancelled.
    m_dialogs.answer(Answer::Yes);
    m_dialogs.answer(Answer::Cancel);
    action(QStringLiteral("SELTUTTE"))->trigger();
    QCOMPARE(m_dialogs.shown.size(), 2);
    QCOMPARE(m_dialogs.shown[0].text,
             QStringLiteral("Vuoi impostare TUTTE le indagini in elenco come NEGATIVE?"));
    QCOMPARE(m_dialogs.shown[0].title, QStringLiteral("Seleziona tutte le indagini"));
    // The question is one string with '\r' between lines; the split gives its five lines.
    QCOMPARE(
        m_dialogs.shown[1].text.split(QLatin1Char('\r')),
        (QStringList{QStringLiteral("Vuoi ACCORPARE le risposte NEGATIVE per tutte le indagini con il "
                                    "bollino rosso?"),
                     QStringLiteral("  "), QStringLiteral(" Premi il Bottone SI per ACCORPARE le risposte"),
                     QStringLiteral(" Premi il Bottone NO per creare risposte NEGATIVE SINGOLE"),
                     QStringLiteral(" Premi il Bottone ANNULLA per non creare nessuna risposta")}));
    QCOMPARE(m_dialogs.shown[1].title, QStringLiteral(" Richiesta conferma"));
    QCOMPARE(m_dialogs.shown[1].buttons, Buttons::YesNoCancel);
    QCOMPARE(icons(), QStringList(4, QStringLiteral("RN")));
    QVERIFY(main()->session().marksActive);

    // The codes are read before the run, because the rebuilt list no longer has rows at these
    // indices.
    const QString first = list()->grid()->text(0, list()->grid()->columnOf(QStringLiteral("Codice")));
    const QString third = list()->grid()->text(2, list()->grid()->columnOf(QStringLiteral("Codice")));
    select({0, 2});
    action(QStringLiteral("desel"))->trigger();
    select({1}); // the selection plays no part while the marks are active
    m_dialogs.shown.clear();
    // No chooses single files. Rows 1 and 3 stay marked, so two save dialogs follow, answered with
    // a.xml and b.xml, while rows 0 and 2 keep no response: 4 rows minus 2 answered leaves 2 in
    // both the query and the list.
    m_dialogs.answer(Answer::No);
    m_dialogs.answerFile(m_home->file(QStringLiteral("a.xml")));
    m_dialogs.answerFile(m_home->file(QStringLiteral("b.xml")));
    action(QStringLiteral("tb_R.N. Multiple"))->trigger();
    QCOMPARE(m_dialogs.fileDialogTitles.size(), 2);
    QVERIFY(QFile::exists(m_home->file(QStringLiteral("a.xml"))));
    QVERIFY(QFile::exists(m_home->file(QStringLiteral("b.xml"))));
    QStringList skipped{first, third};
    // Sorted to match the ORDER BY in toAnswer.
    skipped.sort();
    QCOMPARE(toAnswer(), skipped);
    QCOMPARE(m_dialogs.shown.size(), 1);     // only the question: no message per file
    QCOMPARE(list()->grid()->rowCount(), 2); // the list was rebuilt
}

// With nothing selected and no marks, answering No to single files opens no save dialog and leaves
// all four requests unanswered.
void TestNegativeMarks::marksOffWithoutSelection()
{
    select({});
    m_dialogs.answer(Answer::No);
    action(QStringLiteral("RISN"))->trigger();
    QVERIFY(m_dialogs.fileDialogTitles.isEmpty());
    QCOMPARE(toAnswer().size(), 4);
    QCOMPARE(m_dialogs.shown.size(), 1);
}

// Row 0 is only selected, so answering Yes to merge shows a message asking for marks instead of
// creating anything.
void TestNegativeMarks::nothingMarkedToMerge()
{
    select({0}); // selected, not marked: not merged
    m_dialogs.answer(Answer::Yes);
    action(QStringLiteral("RISN"))->trigger();
    QCOMPARE(m_dialogs.shown.size(), 2);
    QCOMPARE(m_dialogs.last().title,
             QStringLiteral("Impostare a Negative le indagini per poter creare le risposte multiple"));
    QCOMPARE(m_dialogs.last().text.split(QLatin1Char('\r')).size(), 4);
}

void TestNegativeMarks::mergedScreen()
{
    Database& db = *m_startup->database();
    // exec, prepare and write return an error that is empty on success, hence the negations. NEG-4
    // gets its own requesting structure, 12345.
    QVERIFY(!db.exec(
        QStringLiteral("UPDATE A_DATIGENERALI SET CODICE_STRUTTURA_RICHIEDENTE=? WHERE CODICE_UNIVOCO=?"),
        {QStringLiteral("12345"), m_codes[3]}));
    QList<MergePreparation::Request> marked;
    // Only codes 2 to 4 are prepared: three requests across structures S01 and 12345 give TR 3, TF
    // 2 and two grid rows.
    for (const QString& code : std::as_const(m_codes).mid(1))
        marked.append({code, QStringLiteral("01234567890"),
                       code == m_codes[3] ? QStringLiteral("12345") : QStringLiteral("S01"),
                       QStringLiteral("Direzione")});
    QVERIFY(!MergePreparation(db).prepare(marked, test::TestHome::today()).error);

    // The folder field names a file: the folder dialog is shown before anything is written.
    const QString folder = m_home->file(QStringLiteral("accorpate"));
    QVERIFY(QDir().mkpath(folder));
    const QString aFile = m_home->file(QStringLiteral("un_file.txt"));
    m_home->writeFile(QStringLiteral("un_file.txt"), "x");
    // The stored folder points at a file, so pressing Crea must ask for a folder before writing
    // anything.
    QVERIFY(!SettingsStore(db).write(QStringLiteral("RAC"), QStringLiteral("DIR"), aFile));
    FRAcc screen(m_startup->settings(), db, m_dialogs, {});
    QCOMPARE(screen.findChild<QLabel*>(QStringLiteral("TR"))->text(), QStringLiteral("3"));
    QCOMPARE(screen.findChild<QLabel*>(QStringLiteral("TF"))->text(), QStringLiteral("2"));
    QCOMPARE(screen.findChild<GridView*>(QStringLiteral("LVacc"))->grid()->rowCount(), 2);
    QCOMPARE(screen.findChild<QLineEdit*>(QStringLiteral("SalvaDir"))->text(), aFile);
    m_dialogs.answerFile(folder);
    QTest::mouseClick(screen.findChild<QPushButton*>(QStringLiteral("Crea")), Qt::LeftButton);
    QCOMPARE(m_dialogs.fileDialogTitles,
             QStringList{
                 QStringLiteral("Imposta la Directory per il salvataggio degli archivi risposta accorpate")});
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);
    QCOMPARE(m_dialogs.last().text, MergedResponses::completionText());
    QCOMPARE(m_dialogs.last().title, QStringLiteral("Risposte create"));
    // The chosen folder is stored back with a trailing slash, and only NEG-1, never prepared,
    // stays unanswered.
    QCOMPARE(SettingsStore(db).read(QStringLiteral("RAC"), QStringLiteral("DIR")), folder + QLatin1Char('/'));
    QCOMPARE(toAnswer(), QStringList{m_codes[0]});
}

void TestNegativeMarks::checkBeforeBulkAndMergedRuns()
{
    Database& db = *m_startup->database();
    // This birth date makes the pre-run check report one notice, for NEG-2 only.
    QVERIFY(!db.exec(QStringLiteral("UPDATE A_SOGGETTI SET DATA_NASCITA=? WHERE CODICE_UNIVOCO=?"),
                     {QStringLiteral("30022000"), m_codes[1]}));
    // Single files of every marked request: one window for the whole run; fix first writes nothing.
    m_dialogs.answer(Answer::Yes); // mark all
    m_dialogs.answer(Answer::No);  // single files
    m_dialogs.answer(Answer::No);  // the check: fix first
    action(QStringLiteral("SELTUTTE"))->trigger();
    // All three answers were consumed, the third by the review window, so the check ran once for
    // the whole bulk run.
    QVERIFY(m_dialogs.answers.isEmpty());
    QCOMPARE(m_dialogs.reviews.size(), 1);
    QCOMPARE(m_dialogs.reviews.first().rows.size(), 1);
    QCOMPARE(
        m_dialogs.reviews.first().rows.first().mid(0, 3),
        (QStringList{QStringLiteral("Avviso"), m_codes[1], QStringLiteral("soggetto RSSMRA80A01H501U")}));
    // Answering No to fix first means no save dialog and no response for any request.
    QVERIFY(m_dialogs.fileDialogTitles.isEmpty());
    QCOMPARE(toAnswer(), m_codes);

    // Merged files: the same window before the folder is asked.
    QList<MergePreparation::Request> marked;
    for (const QString& code : std::as_const(m_codes))
        marked.append(
            {code, QStringLiteral("01234567890"), QStringLiteral("S01"), QStringLiteral("Direzione")});
    QVERIFY(!MergePreparation(db).prepare(marked, test::TestHome::today()).error);
    FRAcc screen(m_startup->settings(), db, m_dialogs, {});
    // No again to the review: the merged run stops before asking for a folder, leaving all four
    // requests unanswered.
    m_dialogs.answer(Answer::No);
    QTest::mouseClick(screen.findChild<QPushButton*>(QStringLiteral("Crea")), Qt::LeftButton);
    QCOMPARE(m_dialogs.reviews.size(), 2);
    QVERIFY(m_dialogs.fileDialogTitles.isEmpty());
    QCOMPARE(toAnswer(), m_codes);
}

QTEST_MAIN(TestNegativeMarks)
#include "test_negative_marks.moc"
