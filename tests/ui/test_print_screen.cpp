/*
 * Drives the print screen FStampa through the MDI frame. Each test installs a fresh home with four
 * requests, starts the program, shows the frame, enters the workspace and opens FStampa from its
 * menu action. openFromPopup replaces the screen's previewer and opener with lambdas that record
 * each report and URL, so tests can check what would be shown or opened without a viewer.
 * ScriptedDialogs records every message box. The cases cover the conflicting-choice message, which
 * list type wins, one PDF per selected row, a vanished current request, a failing preview,
 * rendering onto a printer device and an optional screenshot.
 */
#include <QtTest>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>

#include "FMDI.h"
#include "FMain.h"
#include "FStampa.h"
#include "GridView.h"
#include "ResponseRequests.h"
#include "ScriptedDialogs.h"
#include "Startup.h"
#include "TestHome.h"

using namespace vespo;
namespace r = vespo::test::responses;

// The print screen: its choice check, which list wins, the reports per selected row,
// and how the frame opens it.
class TestPrintScreen : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void init();
    void cleanup();
    void choiceCheck();
    void listPrecedence_data();
    void listPrecedence();
    void selectedRowsAsPdf();
    void unknownCurrentRequest();
    void previewError();
    void printerPages();
    void picture();

  private:
    void openFromPopup();
    // Looks a control up through the screen's control table rather than by object name. Every
    // helper below therefore needs m_screen to have been set by openFromPopup first.
    template <typename W> W* control(FStampa::Control c) { return m_screen->controls().as<W>(c); }
    // Only ticks boxes and never clears them, so a test's choices add up on the same open screen.
    void tick(std::initializer_list<FStampa::Control> boxes)
    {
        for (FStampa::Control c : boxes)
            control<QCheckBox>(c)->setChecked(true);
    }
    void click(FStampa::Control button) { QTest::mouseClick(control<QPushButton>(button), Qt::LeftButton); }
    // The workspace's request list. init expects its grid to hold exactly the four requests it
    // stored.
    GridView* list() { return m_frame->workspace()->requestList(); }

    std::unique_ptr<test::TestHome> m_home;
    test::ScriptedDialogs m_dialogs;
    std::unique_ptr<Startup> m_startup;
    std::unique_ptr<FMDI> m_frame;
    // A QPointer keeps the checks valid if the screen is destroyed once its work is done, because
    // it then reads as null rather than dangling.
    QPointer<FStampa> m_screen;
    // Reports handed to the recording previewer, in call order.
    QList<ReportPrinter::Report> m_previewed;
    // URLs handed to the recording opener, in call order.
    QList<QUrl> m_opened;
    // Request codes stored in init, kept in insert order.
    QStringList m_codes;
};

void TestPrintScreen::init()
{
    // Each test gets its own freshly installed home, so database changes made by one test never
    // reach the next.
    m_home = std::make_unique<test::TestHome>();
    QVERIFY(m_home->install());
    m_codes = QStringList{QStringLiteral("01234567890-STA-1"), QStringLiteral("01234567890-STA-2"),
                          QStringLiteral("01234567890-STA-3"), QStringLiteral("01234567890-STA-4")};
    {
        // The handle lives only inside this block, so the direct connection is released before
        // Startup opens the same home.
        auto db = m_home->open();
        for (const QString& code : std::as_const(m_codes))
            QVERIFY(r::addRequest(*db, code, QStringLiteral("1"), QVariant()));
    }
    m_dialogs = test::ScriptedDialogs();
    // Startup reads the home with the test's fixed day, and any message it raises goes to the
    // scripted dialogs.
    m_startup = std::make_unique<Startup>(m_home->path(), m_dialogs, test::TestHome::today());
    QVERIFY(m_startup->run());
    m_frame = std::make_unique<FMDI>(m_startup->settings(), *m_startup->database(), m_dialogs);
    m_frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
    // Entering the workspace fills the request list. Dialogs and recordings from start-up are
    // cleared afterwards, so each test sees only its own.
    m_frame->workspace()->enter();
    m_dialogs.shown.clear();
    m_previewed.clear();
    m_opened.clear();
    // There is one row per stored code; the selection test picks rows 0, 1 and 3 out of these
    // four.
    QCOMPARE(list()->grid()->rowCount(), 4);
}

void TestPrintScreen::cleanup()
{
    // The screen is deleted before the frame. Deleting a null QPointer does nothing, which covers
    // tests that never opened the screen.
    delete m_screen;
    // Objects are reset in reverse order of creation: the frame uses Startup's settings and
    // database, and Startup uses the home.
    m_frame.reset();
    m_startup.reset();
    m_home.reset();
}

void TestPrintScreen::openFromPopup()
{
    // All three print actions must exist and be enabled, but only MStampa is triggered.
    for (const char* name : {"MNU_Prt", "MStampa", "tb_Stampa"}) {
        QAction* action = m_frame->findChild<QAction*>(QString::fromLatin1(name));
        QVERIFY2(action && action->isEnabled(), name);
    }
    m_frame->findChild<QAction*>(QStringLiteral("MStampa"))->trigger();
    m_screen = m_frame->printScreen();
    QVERIFY(m_screen);
    QVERIFY(m_screen->isVisible());
    // The screen is modeless, so the tests can click its buttons without a nested event loop.
    QVERIFY(!m_screen->isModal());
    // Every entry in FStampa's control table must name a real child widget, or control() lookups
    // would fail.
    for (const auto& entry : FStampa::controlNames())
        QVERIFY2(m_screen->findChild<QWidget*>(QString::fromLatin1(entry.name)), entry.name);
    // An empty optional means success, so the screen carries on to its next report.
    m_screen->setPreviewer([this](const ReportPrinter::Report& report) {
        m_previewed << report;
        return std::optional<ReportPrinter::Error>();
    });
    // Returning true tells the screen the file was opened.
    m_screen->setOpener([this](const QUrl& url) {
        m_opened << url;
        return true;
    });
    // A fixed print date keeps the reports' content independent of the day the test runs.
    m_screen->setPrintDate(QDate(2026, 3, 7));
}

void TestPrintScreen::choiceCheck()
{
    openFromPopup();
    // The read-only field holds the current request code followed by one space.
    QCOMPARE(control<QLineEdit>(FStampa::Control::Current)->text(),
             m_frame->workspace()->currentRequest() + QLatin1Char(' '));
    QVERIFY(control<QLineEdit>(FStampa::Control::Current)->isReadOnly());
    // Ticking AllSelected together with Answered is a conflicting choice, and both output buttons
    // must refuse it with the same message and title.
    tick({FStampa::Control::AllSelected, FStampa::Control::Answered});
    for (FStampa::Control button : {FStampa::Control::Pdf, FStampa::Control::Preview}) {
        m_dialogs.shown.clear();
        click(button);
        QCOMPARE(m_dialogs.texts(), QStringList{PrintChoice::conflictMessage()});
        QCOMPARE(m_dialogs.last().title, QStringLiteral("Stampa Indagini"));
    }
    // Neither button produced a report, opened a file or created the PDF folder, and the screen
    // stays open for a new choice.
    QVERIFY(m_previewed.isEmpty());
    QVERIFY(m_opened.isEmpty());
    QVERIFY(!QFileInfo::exists(m_home->file(QStringLiteral("PDF"))));
    QVERIFY(m_screen->isVisible());
}

void TestPrintScreen::listPrecedence_data()
{
    QTest::addColumn<QList<int>>("boxes");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("title");
    using C = FStampa::Control;
    // Each row gives the ticked boxes as ints, then the expected PTIPOLISTA and PTITOLO. Closed
    // outranks Answered, which outranks ToAnswer, so with all three ticked the type is still 3.
    QTest::newRow("da elaborare") << QList<int>{int(C::ToAnswer)} << "1"
                                  << "LISTA SINTETICA INDAGINI DA ELABORARE   (Tutte)";
    QTest::newRow("da elaborare e gia' elaborate") << QList<int>{int(C::ToAnswer), int(C::Answered)} << "2"
                                                   << "LISTA SINTETICA INDAGINI GIA' ELABORATE    (Tutte)";
    QTest::newRow("da elaborare e diagnosticate") << QList<int>{int(C::ToAnswer), int(C::Closed)} << "3"
                                                  << "LISTA SINTETICA INDAGINI DIAGNOSTICATE   (Tutte)";
    QTest::newRow("tutte e tre") << QList<int>{int(C::ToAnswer), int(C::Answered), int(C::Closed)} << "3"
                                 << "LISTA SINTETICA INDAGINI DIAGNOSTICATE   (Tutte)";
}

void TestPrintScreen::listPrecedence()
{
    QFETCH(QList<int>, boxes);
    QFETCH(QString, type);
    QFETCH(QString, title);
    openFromPopup();
    for (int box : boxes)
        tick({FStampa::Control(box)});
    click(FStampa::Control::Preview);
    // No message appears at all: the choice is valid, and exactly one list report reaches the
    // previewer.
    QCOMPARE(m_dialogs.texts(), QStringList());
    QCOMPARE(m_previewed.size(), 1);
    QCOMPARE(m_previewed[0].kind, ReportPrinter::Report::Kind::List);
    QCOMPARE(m_previewed[0].values.value(QStringLiteral("PTIPOLISTA")).toString(), type);
    QCOMPARE(m_previewed[0].values.value(QStringLiteral("PTITOLO")).toString(), title);
    // After the last report the screen closes.
    QVERIFY(!m_screen || !m_screen->isVisible());
}

void TestPrintScreen::selectedRowsAsPdf()
{
    // Selecting rows 0, 1 and 3 gives three selected requests and leaves row 2 out.
    list()->selectionModel()->clearSelection();
    for (int row : {0, 1, 3})
        list()->selectionModel()->select(list()->grid()->index(row, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QStringList selected = m_frame->workspace()->selectedRequests();
    QCOMPARE(selected.size(), 3);
    openFromPopup();
    tick({FStampa::Control::AllSelected});
    click(FStampa::Control::Pdf);
    QCOMPARE(m_dialogs.texts(), QStringList());
    // One PDF is expected per selected request, at PDF/INDAGINE_<code>.pdf under the home, opened
    // in the order selectedRequests returns the codes.
    QList<QUrl> expected;
    for (const QString& code : selected)
        expected << QUrl::fromLocalFile(
            m_home->file(QStringLiteral("PDF/INDAGINE_") + code + QStringLiteral(".pdf")));
    QCOMPARE(m_opened, expected);
    for (const QUrl& url : std::as_const(expected))
        QVERIFY(QFileInfo(url.toLocalFile()).size() > 0);
    QVERIFY(!m_screen || !m_screen->isVisible());
}

void TestPrintScreen::unknownCurrentRequest()
{
    const QString code = m_frame->workspace()->currentRequest();
    openFromPopup();
    // The current request is deleted after the screen opened, so the Pdf click meets a code the
    // database no longer has. exec's result is falsy on success, hence the negation.
    QVERIFY(!m_startup->database()->exec(QStringLiteral("DELETE FROM A_DATIGENERALI WHERE CODICE_UNIVOCO=?"),
                                         {code}));
    click(FStampa::Control::Pdf);
    // Only the not-found message is shown: nothing is opened and the screen stays up.
    QCOMPARE(m_dialogs.texts(), QStringList{ReportPrinter::notFoundMessage(code)});
    QVERIFY(m_opened.isEmpty());
    QVERIFY(m_screen->isVisible());
}

// A failing output is told with its number and the screen stays open.
void TestPrintScreen::previewError()
{
    openFromPopup();
    // This previewer makes every preview fail with the error number and text checked below.
    m_screen->setPreviewer([](const ReportPrinter::Report&) {
        return std::optional<ReportPrinter::Error>(
            ReportPrinter::Error{QStringLiteral("53"), QStringLiteral("Modello")});
    });
    click(FStampa::Control::Preview);
    // The message joins the error's number and its text.
    QCOMPARE(m_dialogs.texts(), QStringList{QStringLiteral("Errore Anteprima - Numero 53 Modello")});
    QVERIFY(m_screen->isVisible());
}

// What the preview shows is painted on a printer's pages as on the PDF writer's.
void TestPrintScreen::printerPages()
{
    const QString code = m_frame->workspace()->currentRequest();
    // The printer is built directly, with the same fixed date, to render one request's detail
    // report onto a real print device.
    const ReportPrinter printer(*m_startup->database(), m_home->path(), QDate(2026, 3, 7));
    const auto prepared = printer.detail(code);
    QVERIFY(prepared.report);
    // Setting PdfFormat sends the printer's pages to a file the test can read back.
    QPrinter device(QPrinter::HighResolution);
    device.setOutputFormat(QPrinter::PdfFormat);
    const QString path = m_home->file(QStringLiteral("stampante.pdf"));
    device.setOutputFileName(path);
    int pages = 0;
    // render's result is falsy on success, and it counts the pages it painted: one A4 page for one
    // request.
    QVERIFY(!printer.render(*prepared.report, device, &pages));
    QCOMPARE(pages, 1);
    QCOMPARE(device.pageLayout().pageSize().id(), QPageSize::A4);
    QProcess text;
    // Because of the "-" argument, pdftotext writes the extracted text to standard output.
    text.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    // If the tool can't run, the process never finishes and the test is skipped rather than
    // failed.
    if (!text.waitForFinished(60000))
        QSKIP("pdftotext (poppler-utils) is needed to read the PDF file");
    QVERIFY(QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("Indagine ") + code));
}

// A picture of the screen for a person to look at (VESPO_SCREENS names the folder).
void TestPrintScreen::picture()
{
    // Skipped unless the variable names a folder, so normal runs write no image.
    const QString folder = qEnvironmentVariable("VESPO_SCREENS");
    if (folder.isEmpty())
        QSKIP("VESPO_SCREENS non impostata: nessuna immagine");
    openFromPopup();
    QVERIFY(m_screen->grab().save(QDir(folder).filePath(QStringLiteral("FStampa.png"))));
}

QTEST_MAIN(TestPrintScreen)
#include "test_print_screen.moc"
