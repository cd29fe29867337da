/*
 * Qt Test suite for the main frame FMDI, built over a fresh test installation. init makes a
 * TestHome, stores one request row, runs Startup with scripted dialogs and a fixed date, then
 * builds and shows FMDI over the startup's settings and database. cleanup destroys them in the
 * reverse order. Each test triggers QActions looked up by object name and then checks one of
 * these: the messages the ScriptedDialogs recorded, the database, the help browser, window
 * geometry, or what WindowPlacement keeps between two frames. The frame, the startup and the home
 * are rebuilt for every test, so no state carries over.
 */
#include <QtTest>

#include <QMenu>
#include <QTextBrowser>

#include "FMDI.h"
#include "FMain.h"
#include "FRicAllegati.h"
#include "GridView.h"
#include "ScriptedDialogs.h"
#include "Startup.h"
#include "TestHome.h"
#include "Validator.h"
#include "WindowPlacement.h"
#include <QPushButton>
#include <QSplitter>

using namespace vespo;

// Holds one installation, startup and frame per test; the members are declared so that destruction
// runs frame, startup, home, the same order cleanup uses.
class TestFrame : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void init();
    void cleanup();
    void requestCommandsWaitForTheWelcomePanel();
    void everyEntryHasItsScreen();
    void validatorNotInstalled();
    void validatorLauncherStarts();
    void refreshOfNegativeAnswers();
    void helpOpensAtItsTopics();
    void firstStartFitsTheScreen_data();
    void firstStartFitsTheScreen();
    void placeAndSplittersAreRemembered();
    void firstStartDialogIsCentredOnTheFrame();

  private:
    // findChild searches the frame's whole child tree by object name and gives null when no action
    // has that name; every name the tests pass here must exist.
    QAction* action(const char* name) { return m_frame->findChild<QAction*>(QString::fromLatin1(name)); }

    std::unique_ptr<test::TestHome> m_home;
    // Records each dialog shown (title, text, icon, default button) and hands out answers queued
    // with answer() and answerFile().
    test::ScriptedDialogs m_dialogs;
    // Supplies the settings and database the frame works on, so it must live at least as long as
    // m_frame.
    std::unique_ptr<Startup> m_startup;
    std::unique_ptr<FMDI> m_frame;
};

void TestFrame::init()
{
    // A new installation per test, so the A_DATIGENERALI row below is the only request each test
    // sees.
    m_home = std::make_unique<test::TestHome>();
    QVERIFY(m_home->install());
    {
        // The scope ends this connection's lifetime before Startup runs over the same
        // installation.
        auto db = m_home->open();
        // exec returns an error value that is empty on success. Request R1 gets DATA_RISPOSTA
        // '12/03/2024', which refreshOfNegativeAnswers expects to become '12/03/2024 (Negativa)'.
        QVERIFY(!db->exec(
            QStringLiteral("INSERT INTO A_DATIGENERALI (CODICE_UNIVOCO, DATA_RISPOSTA, ESISTONO_RAPPORTI, "
                           "ESISTONO_OEXTRA, DIA_ESITO) VALUES ('R1', '12/03/2024', '0', '0', '')")));
    }
    // Clears the recorded dialogs and any queued answers, so shown.size() counts only this test's
    // dialogs.
    m_dialogs = test::ScriptedDialogs();
    // TestHome::today() gives Startup a fixed date, so date-dependent start-up steps behave the
    // same on every run.
    m_startup = std::make_unique<Startup>(m_home->path(), m_dialogs, test::TestHome::today());
    QVERIFY(m_startup->run());
    // The frame takes the database by reference, which is why cleanup resets m_frame before
    // m_startup.
    m_frame = std::make_unique<FMDI>(m_startup->settings(), *m_startup->database(), m_dialogs);
    m_frame->show();
    // Waits until the window is exposed so visibility and geometry checks see a mapped window.
    QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
}

void TestFrame::cleanup()
{
    // The frame goes first because it refers to the startup's settings and database.
    m_frame.reset();
    m_startup.reset();
    m_home.reset();
}

void TestFrame::requestCommandsWaitForTheWelcomePanel()
{
    // Selects every row, then fires the delete actions and the print actions while the welcome
    // panel is still up.
    auto* list = m_frame->workspace()->requestList();
    list->selectAll();
    action("MNU_Del")->trigger();
    action("tb_Elimina")->trigger();
    action("tb_El. Completo")->trigger();
    for (const char* name : {"MNU_Prt", "MStampa", "tb_Stampa"})
        action(name)->trigger();
    // None of those commands acted: printScreen reports false, no dialog text was recorded, and
    // the session keeps its row limit of 200 and state ToAnswer.
    QVERIFY(!m_frame->printScreen());
    QCOMPARE(m_dialogs.texts(), QStringList());
    QCOMPARE(m_frame->workspace()->session().rowLimit, 200);
    QCOMPARE(m_frame->workspace()->session().current, RequestState::ToAnswer);
    QVERIFY(m_frame->workspace()->welcomeShowing());
    // Frame commands work at once.
    action("tb_Validatore")->trigger();
    QCOMPARE(m_dialogs.shown.size(), 1);
}

void TestFrame::everyEntryHasItsScreen()
{
    // QVERIFY2 prints the failing action's name, so a disabled entry is named in the test output.
    for (const char* name : {"MNU_Prt", "MStampa", "tb_Stampa", "MNU_Del", "VALIDA", "Agg_Ris", "MNU_Esc", "MNU_HLP1",
                             "MnuAiutoNOrmativa", "MElimina", "MNU_Crea", "MRis", "SELTUTTE", "RISN", "SEL", "desel",
                             "DIADET", "Salva", "Ripristino", "C_EXTRA"})
        QVERIFY2(action(name)->isEnabled(), name);
    // The menu entry and the toolbar button carry the same wording, one as text and one as
    // tooltip.
    QCOMPARE(action("MNU_new")->text(), QString("Carica Nuova Indagine"));
    QCOMPARE(action("tb_Nuova")->toolTip(), QString("Carica Nuova Indagine"));
    QCOMPARE(m_frame->popupMenu()->objectName(), QString("p1"));
    // A picture of the frame for a person to look at; nothing asserts on it.
    m_frame->grab().save(QDir::temp().filePath(QStringLiteral("vespo_frame.png")));
}

void TestFrame::validatorNotInstalled()
{
    // The folder exists but holds nothing, and that still counts as not installed.
    QDir(m_home->path()).mkpath(QStringLiteral("validatore_XML")); // present but empty
    action("VALIDA")->trigger();
    QCOMPARE(m_dialogs.shown.size(), 1);
    // The expected title keeps its leading space.
    QCOMPARE(m_dialogs.last().title, QString(" Validatore Agenzia Delle Entrate"));
    // The message is 21 spaces, the sentence, the folder in native separators, then " \r \r"; only
    // this prefix is compared.
    QVERIFY(m_dialogs.last().text.startsWith(
        QString(21, QLatin1Char(' ')) +
        QStringLiteral("Il Validatore dell'Agenzia delle entrate non risulta installato in ") +
        QDir::toNativeSeparators(m_home->file(QStringLiteral("validatore_XML"))) + QStringLiteral(" \r \r")));
}

void TestFrame::validatorLauncherStarts()
{
    // QTemporaryDir removes the folder and the marker when the test ends.
    QTemporaryDir folder;
    QFile marker(folder.filePath(QStringLiteral("avviato")));
    // The folder name holds spaces, and the file only has to exist; its content "x" is never read.
    m_home->writeFile(QStringLiteral("validatore con spazi/validatore.jar"), "x");
    // The launcher script creates the marker, so the marker's existence proves the script ran from
    // a path that holds spaces.
    m_home->writeFile(QStringLiteral("avvio validatore.sh"),
                      "#!/bin/sh\ntouch '" + marker.fileName().toUtf8() + "'\n");
    // Owner execute permission lets the shell run the script directly.
    QFile::setPermissions(m_home->file(QStringLiteral("avvio validatore.sh")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Points the configuration at the folder and the script name; rfq is written as given.
    m_home->writeConfig(QStringLiteral("rfq=VESPO01000000\nValidatore_Cartella=") +
                        m_home->file(QStringLiteral("validatore con spazi")) +
                        QStringLiteral("\nValidatore_Avvio=avvio validatore.sh\n"));
    action("VALIDA")->trigger();
    // A successful launch shows no dialog.
    QCOMPARE(m_dialogs.texts(), QStringList());
    // The script runs apart from the test, so QTRY polls the marker for up to 10000 ms.
    QTRY_VERIFY_WITH_TIMEOUT(marker.exists(), 10000);
}

void TestFrame::refreshOfNegativeAnswers()
{
    action("Agg_Ris")->trigger();
    QCOMPARE(m_dialogs.texts(), QStringList({"Indagini con risposta NEGATIVA aggiornate."}));
    // Reads the stored value back through the startup's database, not through the frame.
    Query q = m_startup->database()->query(QStringLiteral("SELECT DATA_RISPOSTA FROM A_DATIGENERALI"));
    QVERIFY(q.next());
    // Because R1 has ESISTONO_RAPPORTI and ESISTONO_OEXTRA at '0', its date gains the "
    // (Negativa)" suffix.
    QCOMPARE(q.text(QStringLiteral("DATA_RISPOSTA")), QString("12/03/2024 (Negativa)"));
}

void TestFrame::helpOpensAtItsTopics()
{
    action("MnuAiutoNOrmativa")->trigger();
    // One browser, found by object name, serves both help entries.
    auto* browser = m_frame->findChild<QTextBrowser*>(QStringLiteral("helpBrowser"));
    QVERIFY(browser && browser->isVisible());
    // The Normativa entry opens the page whose name ends in 5000.html, and its text must mention
    // Normativa.
    QVERIFY(browser->source().toString().endsWith(QLatin1String("5000.html")));
    QVERIFY(browser->toPlainText().contains(QLatin1String("Normativa")));
    // The general help entry moves the same browser to index.html.
    action("MNU_HLP1")->trigger();
    QVERIFY(browser->source().toString().endsWith(QLatin1String("index.html")));
}

void TestFrame::firstStartFitsTheScreen_data()
{
    // Each row is the desktop area left to windows. For example, "1920x1080 at 1.5" gives 1280x720
    // logical pixels.
    QTest::addColumn<QRect>("available");
    QTest::newRow("1366x768 with a panel") << QRect(0, 0, 1366, 740);
    QTest::newRow("1920x1080 at 1.5") << QRect(0, 0, 1280, 720);
    QTest::newRow("1024x768") << QRect(0, 0, 1024, 768);
    QTest::newRow("wide") << QRect(0, 0, 2560, 1400);
}

// The whole window, its title bar included, stands inside the screen at the first
// start, and the frame's content can shrink that far ("Selezione Operatore" in view).
void TestFrame::firstStartFitsTheScreen()
{
    QFETCH(QRect, available);
    const QRect geometry = WindowPlacement::firstStart(available);
    // Grows the window 8 pixels on each side and at the bottom and 32 pixels at the top for the
    // window frame and title bar, and that must still fit. On 1024x768 the window can be at most
    // 1008x728.
    QVERIFY(available.contains(geometry.adjusted(-8, -32, 8, 8)));
    // For every row the floor is 1000, since even 1024 gives qMin(1000, 1008) = 1000; combined
    // with the check above, a 1024-wide screen allows 1000 to 1008.
    QVERIFY(geometry.width() >= qMin(1000, available.width() - 16));
    // The smallest size the layout allows is the larger of the size hint and any explicit minimum;
    // it must fit the proposed geometry or the window manager would enlarge it.
    const QSize least = m_frame->minimumSizeHint().expandedTo(m_frame->minimumSize());
    QVERIFY2(least.width() <= geometry.width() && least.height() <= geometry.height(),
             qPrintable(QStringLiteral("%1x%2").arg(least.width()).arg(least.height())));
    m_frame->setGeometry(geometry);
    // Cmd_VAI opens the screen that holds SELCF. The check then maps that button into frame
    // coordinates and requires it to lie inside the frame.
    QTest::mouseClick(m_frame->workspace()->findChild<QPushButton*>(QStringLiteral("Cmd_VAI")),
                      Qt::LeftButton);
    auto* select = m_frame->findChild<QPushButton*>(QStringLiteral("SELCF"));
    const QRect shown(select->mapTo(m_frame.get(), QPoint()), select->size());
    QVERIFY(m_frame->rect().contains(shown));
}

void TestFrame::placeAndSplittersAreRemembered()
{
    // This placement differs from any first-start result, so getting it back proves it was stored.
    const QRect place(60, 50, 1000, 700);
    m_frame->setGeometry(place);
    auto* split = m_frame->findChild<QSplitter*>(QStringLiteral("DivisoreElenco"));
    QVERIFY(split);
    // Side by side turns the splitter horizontal, which the reopened frame must keep.
    m_frame->workspace()->setSideBySide(true);
    split->setSizes({300, 600});
    // Sizes are read back after setting because the splitter may adjust the requested 300/600 to
    // its limits.
    const QList<int> sizes = split->sizes();
    // Closing and destroying the frame must leave the placement file under the installation
    // folder.
    m_frame->close();
    m_frame.reset();
    QVERIFY(QFileInfo::exists(WindowPlacement(m_home->path()).path()));
    // The second frame reuses the same settings and database, so only the stored placement can
    // give it the old geometry and splitter.
    m_frame = std::make_unique<FMDI>(m_startup->settings(), *m_startup->database(), m_dialogs);
    m_frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
    QCOMPARE(m_frame->geometry(), place);
    split = m_frame->findChild<QSplitter*>(QStringLiteral("DivisoreElenco"));
    QCOMPARE(split->orientation(), Qt::Horizontal);
    QCOMPARE(split->sizes(), sizes);
}

void TestFrame::firstStartDialogIsCentredOnTheFrame()
{
    // The frame is placed away from the screen centre, so centring on the screen would not pass.
    m_frame->setGeometry(200, 150, 1000, 700);
    // FRicAllegati gets the frame as parent and is checked when first shown.
    FRicAllegati policy(m_startup->settings(), *m_startup->database(), m_dialogs, m_frame.get());
    policy.show();
    QVERIFY(QTest::qWaitForWindowExposed(&policy));
    // Compares the centres of the outer frame geometries. A Manhattan length of 2 or less allows
    // for rounding, for example an offset of (1,1).
    const QPoint offset = policy.frameGeometry().center() - m_frame->frameGeometry().center();
    QVERIFY2(offset.manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
    // Closes the dialog before it goes out of scope.
    policy.reject();
}

// QTEST_MAIN provides main with a QApplication; the moc include is needed because the class is
// declared in this .cpp.
QTEST_MAIN(TestFrame)
#include "test_frame.moc"
