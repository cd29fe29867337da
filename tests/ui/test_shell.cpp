/*
 * Checks the program's shell against fixed expectations: the screen size check and its question
 * text, the welcome panel built for a configured rfq value, Qt's own dialog texts in Italian, and
 * the contacts and version message. The welcome and contacts tests build a throwaway home with
 * TestHome and run Startup against it. They then build the FMDI frame from the resulting settings
 * and database, with ScriptedDialogs standing in for real message boxes. Widgets are found by
 * object name, so renaming one in FMain or FMDI breaks these checks.
 */
#include <QtTest>

#include <QLabel>
#include <QPushButton>

#include <QFileDialog>

#include "FMDI.h"
#include "FMain.h"
#include "ProgramVersion.h"
#include "QtDialogs.h"
#include "ScreenCheck.h"
#include "ScriptedDialogs.h"
#include "Startup.h"
#include "TestHome.h"

using namespace vespo;

// Qt Test runs each private slot as a test, and each name_data slot supplies the rows for the slot
// of the same name.
class TestShell : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void screenCheck_data();
    void screenCheck();
    void welcomePanel_data();
    void welcomePanel();
    void qtTextsInItalian();
    void contactsAndVersion();
};

void TestShell::screenCheck_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("passes");
    // Only sizes at least 1024 wide and 768 high are expected to pass: 1280x720 is wide enough but
    // too short, so it fails.
    QTest::newRow("1024x768") << QSize(1024, 768) << true;
    QTest::newRow("1280x720") << QSize(1280, 720) << false;
    QTest::newRow("800x600") << QSize(800, 600) << false;
    QTest::newRow("1920x1080") << QSize(1920, 1080) << true;
}

void TestShell::screenCheck()
{
    QFETCH(QSize, screen);
    QFETCH(bool, passes);
    QCOMPARE(ScreenCheck::passes(screen), passes);
    // The question is split on carriage returns, and its second line must be indented by exactly
    // 20 spaces; this check does not depend on the row.
    QCOMPARE(ScreenCheck::question().split(QLatin1Char('\r')).at(1),
             QString(20, QLatin1Char(' ')) + QStringLiteral("di 1024 per 768 Pixel, o superiore."));
}

void TestShell::welcomePanel_data()
{
    QTest::addColumn<QString>("rfq");
    QTest::addColumn<bool>("mark");
    QTest::newRow("plain") << "VESPO01000000" << false;
    // The row that expects the distributor mark is the one whose rfq ends in A, matching FMain,
    // which shows APML and APMP only when rfq12 equals A.
    QTest::newRow("distributor") << "VESPO01xxxxA" << true;
}

void TestShell::welcomePanel()
{
    QFETCH(QString, rfq);
    QFETCH(bool, mark);
    test::TestHome home;
    QVERIFY(home.install());
    // The config is written before Startup runs, so the settings it reads already carry this rfq.
    home.writeConfig(QStringLiteral("rfq=") + rfq + QLatin1Char('\n'));
    test::ScriptedDialogs dialogs;
    Startup startup(home.path(), dialogs, test::TestHome::today());
    QVERIFY(startup.run());
    FMDI frame(startup.settings(), *startup.database(), dialogs);
    frame.show();
    // Widgets report isVisible as false until their window is shown, so the frame must be exposed
    // before any visibility is compared.
    QVERIFY(QTest::qWaitForWindowExposed(&frame));

    auto* welcome = frame.findChild<QWidget*>(QStringLiteral("FINI"));
    QVERIFY(welcome && welcome->isVisible());
    QVERIFY(frame.workspace()->welcomeShowing());
    QVERIFY(!frame.findChild<QWidget*>(QStringLiteral("FRIC"))->isVisible());
    QVERIFY(!frame.findChild<QWidget*>(QStringLiteral("FRIS"))->isVisible());
    QCOMPARE(frame.findChild<QLabel*>(QStringLiteral("DesRel"))->text(),
             QString("Release 6.4 - 31 Gennaio 2022"));
    QCOMPARE(frame.findChild<QLabel*>(QStringLiteral("Versione"))->text(),
             QString("Versione 2.0 - Monoutente"));
    QCOMPARE(frame.findChild<QLabel*>(QStringLiteral("APML"))->isVisible(), mark);
    // The label text is fixed whether or not it is shown, so it is compared in both rows.
    QCOMPARE(frame.findChild<QLabel*>(QStringLiteral("APML"))->text(), QString("Distribuito da:"));
    QCOMPARE(frame.findChild<QWidget*>(QStringLiteral("APMP"))->isVisible(), mark);
    QVERIFY(frame.findChild<QPushButton*>(QStringLiteral("Cmd_VAI"))->isEnabled());
    // Screenshots land in the temp directory, one per row, named after the row's mark value.
    frame.grab().save(
        QDir::temp().filePath(QStringLiteral("vespo_welcome_%1.png").arg(mark ? "mark" : "plain")));
}

void TestShell::contactsAndVersion()
{
    test::TestHome home;
    QVERIFY(home.install());
    test::ScriptedDialogs dialogs;
    Startup startup(home.path(), dialogs, test::TestHome::today());
    QVERIFY(startup.run());
    FMDI frame(startup.settings(), *startup.database(), dialogs);
    // The frame is never shown here; triggering the action is enough because ScriptedDialogs
    // records the message instead of displaying it.
    frame.findChild<QAction*>(QStringLiteral("MnuAiutoContatti"))->trigger();
    QCOMPARE(dialogs.last().title, QString("Contatti e Versione"));
    // The lines of the message are joined with carriage returns, and the package version is taken
    // from ProgramVersion so that a version bump does not break this test.
    QCOMPARE(dialogs.last().text, "VESPO V2 - Gestione delle Indagini Finanziarie\rvespo " +
                                      ProgramVersion::package() +
                                      "\rRelease 6.4 - 31 Gennaio 2022\rVersione 2.0 - Monoutente\r\r"
                                      "Per assistenza rivolgersi al distributore del programma.");
}

// Generates main, which creates the application and runs the slots in their declared order.
QTEST_MAIN(TestShell)
void TestShell::qtTextsInItalian()
{
    const QtDialogs dialogs; // the program's first window object installs the translations
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Annulla"));
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QString("Cerca in:"));
    QFileDialog files(nullptr, QStringLiteral("Seleziona file"), QDir::tempPath());
    // The Qt widget dialog is forced so that its buttons exist as QPushButton children that can be
    // inspected.
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.resize(760, 460);
    files.show();
    QVERIFY(QTest::qWaitForWindowExposed(&files));
    QStringList buttons;
    for (const QPushButton* b : files.findChildren<QPushButton*>())
        buttons << b->text();
    // The open button may carry a mnemonic ampersand or not, so both forms are accepted; on
    // failure every button text is printed, separated by '|'.
    QVERIFY2(buttons.contains(QStringLiteral("&Apri")) || buttons.contains(QStringLiteral("Apri")),
             qPrintable(buttons.join(QLatin1Char('|'))));
    QVERIFY(buttons.contains(QStringLiteral("Annulla")) || buttons.contains(QStringLiteral("&Annulla")));
    files.grab().save(QDir::temp().filePath(QStringLiteral("vespo_file_dialog.png")));
}

#include "test_shell.moc"
