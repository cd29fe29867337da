/*
 * Drives the response-file commands of the main frame against a freshly installed test home, with
 * every dialog answered by ScriptedDialogs. init seeds three requests (one with a recorded
 * positive answer, one negative, one for further documentation), runs Startup, sets the response
 * attachment policy to Never, then shows the FMDI frame and enters its workspace. Each test queues
 * the file path and yes/no answers before triggering an action or calling ResponseFileCommands
 * directly. It then compares the recorded dialog texts, titles and reviews, and the A_DATIGENERALI
 * rows. completion rebuilds, character for character, the message shown after a file is written.
 */
#include <QtTest>

#include <QAction>

#include <QPushButton>
#include <QTreeWidget>

#include "FControllo.h"
#include "FMDI.h"
#include "FMain.h"
#include "ResponseFileCommands.h"
#include "ResponseRequests.h"
#include "ResponseReview.h"
#include "ScriptedDialogs.h"
#include "Startup.h"
#include "TestHome.h"

using namespace vespo;
namespace r = vespo::test::responses;

namespace {

// Rebuilds the final message, with carriage returns as line breaks and runs of padding spaces. For
// a plain response it puts 44 spaces before the banner and ends after the PEC sentence. With
// documents set it uses 32 spaces and appends the sentence about the requested documentation. The
// comparisons that use it are exact, so every space and '\r' counts.
QString completion(const QString& path, const QString& banner, bool documents)
{
    return QStringLiteral(" \rDocumento ") + path + QStringLiteral(" creato.\r") +
           QString(10, QLatin1Char(' ')) + QLatin1Char('\r') +
           QString(documents ? 32 : 44, QLatin1Char(' ')) + banner + QLatin1Char('\r') +
           QString(12, QLatin1Char(' ')) +
           QStringLiteral(
               "\rFirmare DIGITALMENTE il documento e spedire via PEC al mittente dell''indagine ricevuta") +
           (documents ? QStringLiteral(" insieme alla documentazione richiesta.") : QString());
}

} // namespace

// The response file commands as the user reaches them: the menu, the toolbar and
// the popup for the positive response, the negative and documentation functions
// for the buttons of the response page.
class TestResponseFile : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void init();
    void cleanup();
    void positiveFromMenuToolbarAndPopup();
    void negativeAndDocumentsButtons();
    void cancelledDialogKeepsTheRecordedAnswer();
    void checkBeforeThePositiveResponse();
    void checkWindow();

  private:
    // Looks the action up by object name anywhere under the frame and returns null when none has
    // that name; the loop below checks the pointer before triggering.
    QAction* action(const QString& name) { return m_frame->findChild<QAction*>(name); }
    // Path of an output file inside the temporary test home, used as the answer to the file
    // dialog.
    QString out(const QString& name) const { return m_home->file(name); }

    // The frame holds references to the startup's settings and database and to m_dialogs, so
    // cleanup destroys frame, startup and home in that order.
    std::unique_ptr<test::TestHome> m_home;
    // A value member that outlives each test function, which is why init assigns a fresh one.
    test::ScriptedDialogs m_dialogs;
    std::unique_ptr<Startup> m_startup;
    std::unique_ptr<FMDI> m_frame;
};

// Runs before each test function, so every test starts from a new home and database holding the
// same three requests.
void TestResponseFile::init()
{
    m_home = std::make_unique<test::TestHome>();
    QVERIFY(m_home->install());
    {
        // The seeding handle lives only in this block and is destroyed before Startup runs on the
        // same home.
        auto db = m_home->open();
        QVERIFY(r::addPositive(*db));
        QVERIFY(r::addRequest(*db, r::negativeCode, QStringLiteral("1"), QVariant()));
        QVERIFY(r::addRequest(*db, r::documentsCode, QStringLiteral("4"), QVariant()));
    }
    // Drops answers, reviews and shown dialogs left over from the previous test function.
    m_dialogs = test::ScriptedDialogs();
    m_startup = std::make_unique<Startup>(m_home->path(), m_dialogs, test::TestHome::today());
    QVERIFY(m_startup->run());
    // Set after run() on the settings that FMDI receives below, so it applies to every response
    // written in these tests.
    m_startup->settings().policy.set(AttachmentPolicy::Operation::Response, AttachmentPolicy::Mode::Never);
    m_frame = std::make_unique<FMDI>(m_startup->settings(), *m_startup->database(), m_dialogs);
    m_frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
    m_frame->workspace()->enter();
    // Forgets dialogs shown while starting and entering, so each test compares only the texts it
    // caused itself.
    m_dialogs.shown.clear();
}

void TestResponseFile::cleanup()
{
    m_frame.reset();
    m_startup.reset();
    m_home.reset();
}

// The same command is reached three ways: the menu entry, the toolbar button and the popup entry.
// For each one the test expects one file dialog titled with the request code, one completion
// message, and the file on disk.
void TestResponseFile::positiveFromMenuToolbarAndPopup()
{
    // Its receipt was loaded: it is among the closed requests until a response is written again.
    m_frame->workspace()->showList(RequestState::Closed);
    QCOMPARE(m_frame->workspace()->currentRequest(), r::positiveCode);
    for (const QString& entry :
         {QStringLiteral("MNU_Crea"), QStringLiteral("tb_Ris. Positiva"), QStringLiteral("MRis")}) {
        // QVERIFY2 names the entry in the failure message, so a missing or disabled action points
        // at its own object name.
        QVERIFY2(action(entry) && action(entry)->isEnabled(), qPrintable(entry));
        m_dialogs.shown.clear();
        m_dialogs.fileDialogTitles.clear();
        const QString path = out(entry + QStringLiteral(".xml"));
        // Answers are queued before the trigger: the file path for the save dialog and Yes for the
        // question raised when the check finds problems.
        m_dialogs.answerFile(path);
        m_dialogs.answer(Answer::Yes); // the check found problems: write anyway
        action(entry)->trigger();
        // An empty queue proves the queued Yes was consumed, so the check question was really
        // asked.
        QVERIFY(m_dialogs.answers.isEmpty());
        QCOMPARE(m_dialogs.fileDialogTitles,
                 QStringList{QStringLiteral("Crea XML di RISPOSTA Num. ") + r::positiveCode});
        QCOMPARE(m_dialogs.texts(),
                 QStringList{completion(path, QStringLiteral("*** RISPOSTA POSITIVA  ***"), false)});
        QCOMPARE(m_dialogs.last().title, QStringLiteral("Documento di risposta ad una indagine"));
        QVERIFY(QFile::exists(path));
        // The list was rebuilt: the request left the closed ones and waits for its receipt.
        if (entry == QLatin1String("MNU_Crea"))
            QVERIFY(m_frame->workspace()->currentRequest() != r::positiveCode);
        m_frame->workspace()->showList(RequestState::Answered);
        QCOMPARE(m_frame->workspace()->currentRequest(), r::positiveCode);
    }

    // A request without a positive answer.
    m_frame->workspace()->showList(RequestState::ToAnswer);
    QVERIFY(m_frame->workspace()->currentRequest() != r::positiveCode);
    m_dialogs.shown.clear();
    action(QStringLiteral("MNU_Crea"))->trigger();
    QCOMPARE(
        m_dialogs.texts(),
        QStringList{QStringLiteral("Per l'indagine selezionata NON è stata registrata una risposta positiva. "
                                   "Funzione Annullata.")});
}

// Calls the commands behind the page buttons directly with a response date and a progressive
// number. written() must be true for each, and each shows exactly its own completion message.
void TestResponseFile::negativeAndDocumentsButtons()
{
    ResponseFileCommands* commands = m_frame->responseFiles();
    QVERIFY(commands);
    const QString negativePath = out(QStringLiteral("negativa.xml"));
    m_dialogs.answerFile(negativePath);
    QVERIFY(commands->negative(r::negativeCode, QStringLiteral("05/03/2026"), QStringLiteral("1")).written());
    QCOMPARE(m_dialogs.texts(),
             QStringList{completion(negativePath, QStringLiteral("*** RISPOSTA NEGATIVA  ***"), false)});

    // Clearing between the two calls keeps the second comparison to one text.
    m_dialogs.shown.clear();
    const QString documentsPath = out(QStringLiteral("documenti.xml"));
    m_dialogs.answerFile(documentsPath);
    QVERIFY(
        commands->documents(r::documentsCode, QStringLiteral("05/03/2026"), QStringLiteral("1")).written());
    QCOMPARE(m_dialogs.texts(),
             QStringList{completion(documentsPath,
                                    QStringLiteral("*** RISPOSTA ULTERIORE DOCUMENTAZIONE ***"), true)});

    // Both answered with a date: they left the list of requests to answer.
    m_frame->workspace()->showList(RequestState::Answered);
    // Rows come back as pipe-joined columns ordered by code. Writing stores the date with a suffix
    // naming the kind, e.g. "05/03/2026 (Negativa)". The positive request keeps the unsuffixed
    // date it was seeded with.
    const QStringList answered = test::rows(
        *m_startup->database(),
        QStringLiteral("SELECT CODICE_UNIVOCO, DATA_RISPOSTA FROM A_DATIGENERALI ORDER BY CODICE_UNIVOCO"));
    QCOMPARE(answered, (QStringList{r::documentsCode + QStringLiteral("|05/03/2026 (Documenti)"),
                                    r::negativeCode + QStringLiteral("|05/03/2026 (Negativa)"),
                                    r::positiveCode + QStringLiteral("|01/03/2026")}));
}

void TestResponseFile::cancelledDialogKeepsTheRecordedAnswer()
{
    // An empty path is how ScriptedDialogs reports a cancelled file dialog.
    m_dialogs.answerFile(QString()); // cancelled
    const auto result = m_frame->responseFiles()->negative(r::negativeCode, QString(), QStringLiteral("3"));
    QCOMPARE(result.outcome, ResponseGenerator::Outcome::Cancelled);
    // A cancel reports Cancelled and also counts as failed.
    QVERIFY(result.failed);
    QCOMPARE(m_dialogs.texts(), QStringList());
    // No message is shown and the date stays null. The flags read 0|0 and the progressive number
    // is the "3" passed to negative(), so the cancel does not undo what was recorded for the
    // answer.
    QCOMPARE(test::rows(*m_startup->database(),
                        QStringLiteral(
                            "SELECT DATA_RISPOSTA, ESISTONO_RAPPORTI, ESISTONO_OEXTRA, NUMERO_PROGRESSIVO "
                            "FROM A_DATIGENERALI WHERE CODICE_UNIVOCO=?"),
                        {r::negativeCode}),
             QStringList{QStringLiteral("<null>|0|0|3")});
}

// Answering No to the check question stops before anything is asked, written or recorded. The
// snapshot of the whole row before the trigger must equal the row afterwards.
void TestResponseFile::checkBeforeThePositiveResponse()
{
    m_frame->workspace()->showList(RequestState::Closed);
    QCOMPARE(m_frame->workspace()->currentRequest(), r::positiveCode);
    const QStringList before =
        test::rows(*m_startup->database(),
                   QStringLiteral("SELECT * FROM A_DATIGENERALI WHERE CODICE_UNIVOCO=?"), {r::positiveCode});
    m_dialogs.answer(Answer::No); // fix first
    action(QStringLiteral("MNU_Crea"))->trigger();
    QCOMPARE(m_dialogs.reviews.size(), 1);
    const auto& review = m_dialogs.reviews.first();
    QCOMPARE(review.title, ResponseReview::title());
    QCOMPARE(review.headers, ResponseReview::headers());
    // The review lists the error with its level, request code, subject, field and message; the
    // message quotes the company VAT number that fails the 11-digit rule.
    QVERIFY(review.rows.contains(QStringList{
        QStringLiteral("Errore"), r::positiveCode, QStringLiteral("soggetto 09876543210"),
        QStringLiteral("PIVA"), QStringLiteral("la partita IVA deve essere di 11 cifre: ") + r::companyVat}));
    // Nothing asked, written or recorded.
    QCOMPARE(m_dialogs.fileDialogTitles, QStringList());
    QCOMPARE(m_dialogs.texts(), QStringList());
    QCOMPARE(test::rows(*m_startup->database(),
                        QStringLiteral("SELECT * FROM A_DATIGENERALI WHERE CODICE_UNIVOCO=?"),
                        {r::positiveCode}),
             before);
}

// positive() returns Held when the check question is answered No. The recorded review is then used
// to build a real FControllo, whose widgets are found by object name. The stop button is the
// default, so Enter means fix first; clicking the go-on button accepts the dialog.
void TestResponseFile::checkWindow()
{
    m_dialogs.answer(Answer::No);
    QCOMPARE(m_frame->responseFiles()->positive(r::positiveCode).outcome, ResponseGenerator::Outcome::Held);
    QCOMPARE(m_dialogs.reviews.size(), 1);
    const auto& review = m_dialogs.reviews.first();
    FControllo window(review.title, review.text, review.headers, review.rows, ResponseReview::goOnText(),
                      ResponseReview::stopText(), m_frame.get());
    auto* list = window.findChild<QTreeWidget*>(QStringLiteral("LVcontrollo"));
    auto* stop = window.findChild<QPushButton*>(QStringLiteral("Correggi"));
    auto* goOn = window.findChild<QPushButton*>(QStringLiteral("ScriviComunque"));
    QVERIFY(list && stop && goOn);
    QCOMPARE(list->topLevelItemCount(), int(review.rows.size()));
    QCOMPARE(stop->text(), QStringLiteral("Correggi prima"));
    QCOMPARE(goOn->text(), QStringLiteral("Scrivi comunque"));
    QVERIFY(stop->isDefault());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A picture is saved only when VESPO_SCREENS names a folder; otherwise the step is skipped.
    const QString folder = qEnvironmentVariable("VESPO_SCREENS");
    if (!folder.isEmpty())
        QVERIFY(window.grab().save(folder + QStringLiteral("/FControllo.png")));
    QTest::mouseClick(goOn, Qt::LeftButton);
    // The click closes the dialog through accept, so result() reads Accepted after it returns.
    QCOMPARE(window.result(), int(QDialog::Accepted));
}

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TestResponseFile)
#include "test_response_file.moc"
