/*
 * Tests the receipt-loading screen FDIA, the diagnostic detail screen FDIAdett and the workspace
 * button that asks for the loading. Each test installs a fresh home and opens its database
 * directly. RunSettings points at that home and at an attachments folder inside it. Screens are
 * built on the stack from m_settings, m_db and the scripted dialogs. store inserts request rows
 * with a receipt outcome and anomaly. The scripted dialogs answer the file chooser and the
 * confirmation in advance, so a click runs the whole loading with no one at the screen.
 */
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "FDIA.h"
#include "FDIAdett.h"
#include "FMain.h"
#include "ScriptedDialogs.h"
#include "TestHome.h"

using namespace vespo;
using namespace vespo::test;
using Mode = AttachmentPolicy::Mode;

namespace {

// Two request keys that the tests store as rows.
const QString first = QStringLiteral("12345678901-00R4M20060000103");
const QString second = QStringLiteral("12345678901-00R4M20060000104");

// Paths of receipt XML files under the folder named by the RECEIPTS_DIR macro.
QString fixture(const char* name)
{
    return QStringLiteral(RECEIPTS_DIR "/") + QString::fromLatin1(name);
}

// Aborts the whole test run with qFatal when a child is missing, so callers never get a null
// widget.
template <typename T> T* child(QWidget* parent, const char* name)
{
    T* widget = parent->findChild<T*>(QString::fromLatin1(name));
    if (!widget)
        qFatal("missing %s", name);
    return widget;
}

} // namespace

class TestReceiptScreens : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void init();
    void cleanup();
    void attachBoxFollowsThePolicy_data();
    void attachBoxFollowsThePolicy();
    void loadingShowsTheCounters();
    void cancelledChoiceLoadsNothing();
    void detailStates_data();
    void detailStates();
    void workspaceButtonAsksForTheLoading();
    void screenshots();

  private:
    void store(const QString& key, const QString& outcome, const QString& anomaly);

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<Database> m_db;
    RunSettings m_settings;
    ScriptedDialogs m_dialogs;
};

void TestReceiptScreens::init()
{
    VESPO_REQUIRE_BACKEND();
    m_home = std::make_unique<TestHome>();
    QVERIFY(m_home->install());
    m_db = m_home->open();
    QVERIFY(m_db);
    m_settings = RunSettings();
    m_settings.home = m_home->path();
    // Attachments go into ALLEGATI under the home, so a test can check that the folder stays
    // empty.
    m_settings.attachmentsFolder = m_home->file(QStringLiteral("ALLEGATI")) + QLatin1Char('/');
    m_dialogs = ScriptedDialogs();
}

void TestReceiptScreens::cleanup()
{
    m_db.reset();
    m_home.reset();
}

// A request with a receipt; a null outcome: an answered request that has had none.
void TestReceiptScreens::store(const QString& key, const QString& outcome, const QString& anomaly)
{
    Statement insert = m_db->prepareInsert(QStringLiteral("A_DATIGENERALI"),
                                           {QStringLiteral("CODICE_UNIVOCO"), QStringLiteral("DATA_RISPOSTA"),
                                            QStringLiteral("DIA_ESITO"), QStringLiteral("DIA_DATA"),
                                            QStringLiteral("DIA_RICEVUTA"), QStringLiteral("DIA_ANOMALIA")});
    // The answer and receipt dates are fixed text. A receipt code is stored only when an outcome
    // is given, so a null outcome leaves a row with no receipt.
    QVERIFY(insert.exec({key, QStringLiteral("08/03/2026"), outcome, QStringLiteral("09032026"),
                         outcome.isNull() ? QString() : QStringLiteral("RIC-1"), anomaly}));
}

void TestReceiptScreens::attachBoxFollowsThePolicy_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("ticked");
    // Ask shows the box unticked for the user to choose. Always hides it ticked, and Never hides
    // it unticked.
    QTest::newRow("C") << int(Mode::Ask) << true << false;
    QTest::newRow("S") << int(Mode::Always) << false << true;
    QTest::newRow("M") << int(Mode::Never) << false << false;
}

void TestReceiptScreens::attachBoxFollowsThePolicy()
{
    QFETCH(int, mode);
    QFETCH(bool, shown);
    QFETCH(bool, ticked);
    m_settings.policy.set(AttachmentPolicy::Operation::Receipt, Mode(mode));
    FDIA screen(m_settings, *m_db, m_dialogs);
    auto* box = child<QCheckBox>(&screen, "Allega");
    QCOMPARE(!box->isHidden(), shown);
    QCOMPARE(box->isChecked(), ticked);
    // The results group stays hidden until a loading has run.
    QVERIFY(child<QGroupBox>(&screen, "FRisCarica")->isHidden());
}

// Two receipts after the confirmation: the counters, one loading per opening, and
// "Chiudi" asks for the list of closed requests.
void TestReceiptScreens::loadingShowsTheCounters()
{
    store(first, QString(), QString());
    store(second, QString(), QString());
    m_settings.policy.set(AttachmentPolicy::Operation::Receipt, Mode::Ask);
    FDIA screen(m_settings, *m_db, m_dialogs);
    // Two files are chosen and Yes is queued before the click that asks for them.
    m_dialogs.answerFiles({fixture("ricevuta_tre_indagini.xml"), fixture("ricevuta_ok_con_anomalia.xml")});
    m_dialogs.answer(Answer::Yes);
    QTest::mouseClick(child<QPushButton>(&screen, "Carica"), Qt::LeftButton);
    QCOMPARE(m_dialogs.fileDialogTitles.value(0),
             QStringLiteral("Scelta Ricevute XML da caricare (selezione multipla attiva)"));
    // The confirmation counts the chosen files, and it is the only message shown.
    QCOMPARE(m_dialogs.shown.value(0).text,
             QStringLiteral(" Confermi la presa in carico di 2 ricevute diagnostico? "));
    QCOMPARE(m_dialogs.shown.size(), 1);
    QVERIFY(!child<QGroupBox>(&screen, "FRisCarica")->isHidden());
    // The four counters come from the two fixture files. The results group appears and Carica
    // hides, so a screen loads only once per opening.
    QCOMPARE(child<QLineEdit>(&screen, "TIE")->text(), QStringLiteral("2"));
    QCOMPARE(child<QLineEdit>(&screen, "TEP")->text(), QStringLiteral("3"));
    QCOMPARE(child<QLineEdit>(&screen, "TIC")->text(), QStringLiteral("3"));
    QCOMPARE(child<QLineEdit>(&screen, "TICPV")->text(), QStringLiteral("2"));
    QVERIFY(child<QPushButton>(&screen, "Carica")->isHidden());
    // The box was left unticked: nothing filed.
    QVERIFY(QDir(m_settings.attachmentsFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    QTest::mouseClick(child<QPushButton>(&screen, "Chiudi"), Qt::LeftButton);
    // After a loading has run, Chiudi asks for the list of closed requests; after a cancelled
    // choice it does not.
    QVERIFY(screen.showClosedList());
}

void TestReceiptScreens::cancelledChoiceLoadsNothing()
{
    FDIA screen(m_settings, *m_db, m_dialogs);
    // An empty file list is a cancelled choice: no confirmation, no counters, Carica still shown,
    // and no list asked for on closing.
    m_dialogs.answerFiles({});
    QTest::mouseClick(child<QPushButton>(&screen, "Carica"), Qt::LeftButton);
    QVERIFY(m_dialogs.shown.isEmpty());
    QVERIFY(child<QGroupBox>(&screen, "FRisCarica")->isHidden());
    QVERIFY(!child<QPushButton>(&screen, "Carica")->isHidden());
    QTest::mouseClick(child<QPushButton>(&screen, "Chiudi"), Qt::LeftButton);
    QVERIFY(!screen.showClosedList());
}

void TestReceiptScreens::detailStates_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<bool>("received");
    QTest::addColumn<bool>("anomalyShown");
    // With no code, the no-receipt frame shows. An empty outcome counts as no receipt. A
    // lower-case ok counts as received but still shows the anomaly, so only OK in capitals hides
    // it.
    QTest::newRow("no request selected") << QString() << "OK" << false << false;
    QTest::newRow("answered again") << first << "" << false << false;
    QTest::newRow("OK") << first << "OK" << true << false;
    QTest::newRow("ok in lower case") << first << "ok" << true << true;
}

void TestReceiptScreens::detailStates()
{
    QFETCH(QString, code);
    QFETCH(QString, outcome);
    QFETCH(bool, received);
    QFETCH(bool, anomalyShown);
    // The same row is stored for every case, and only the expected flags differ.
    store(first, outcome, QStringLiteral("Record 3: data non valida"));
    FDIAdett screen(*m_db, m_dialogs, code, QStringLiteral("ROSSI MARIO"));
    QCOMPARE(screen.windowTitle(), QStringLiteral("Dettaglio Diagnostico"));
    // The code and the subject name are each shown with one trailing space.
    QCOMPARE(child<QLineEdit>(&screen, "isel")->text(), code + QLatin1Char(' '));
    QCOMPARE(child<QLineEdit>(&screen, "vSog")->text(), QStringLiteral("ROSSI MARIO "));
    // Frame1 is hidden exactly when there is a receipt to show.
    QCOMPARE(child<QFrame>(&screen, "Frame1")->isHidden(), received);
    QCOMPARE(child<QLineEdit>(&screen, "ESITO")->text(), received ? outcome : QString());
    QVERIFY(child<QLineEdit>(&screen, "ESITO")->isReadOnly());
    QCOMPARE(!child<QLineEdit>(&screen, "DIAANO")->isHidden(), anomalyShown);
    QCOMPARE(!child<QLabel>(&screen, "Label10")->isHidden(), anomalyShown);
    QCOMPARE(child<QLineEdit>(&screen, "DIAANO")->text(),
             anomalyShown ? QStringLiteral("Record 3: data non valida") : QString());
    // The detail screen shows no message in any of these states.
    QVERIFY(m_dialogs.shown.isEmpty());
}

// "Carica Ricevute Diagnostico" on the workspace: the frame is asked to open FDIA.
void TestReceiptScreens::workspaceButtonAsksForTheLoading()
{
    FMain workspace(m_settings, *m_db, m_dialogs);
    // The button only emits receiptLoadingRequested; a bare workspace has no frame to open FDIA
    // itself.
    QSignalSpy asked(&workspace, &FMain::receiptLoadingRequested);
    auto* button = child<QPushButton>(&workspace, "Cmd_DIA");
    QCOMPARE(button->text(), QStringLiteral("Carica Ricevute Diagnostico"));
    button->click();
    QCOMPARE(asked.size(), 1);
}

void TestReceiptScreens::screenshots()
{
    // Runs only when VESPO_SCREENS names a folder. It saves the detail with an error outcome, the
    // detail with no request, and FDIA before and after loading one file.
    const QString folder = qEnvironmentVariable("VESPO_SCREENS");
    if (folder.isEmpty())
        QSKIP("VESPO_SCREENS non impostata: nessuna immagine");
    store(first, QStringLiteral("ERR"), QStringLiteral("Record 3: data non valida"));
    FDIAdett detail(*m_db, m_dialogs, first, QStringLiteral("ROSSI MARIO"));
    detail.show();
    QVERIFY(detail.grab().save(folder + QStringLiteral("/FDIAdett.png")));
    FDIAdett none(*m_db, m_dialogs, QString(), QString());
    none.show();
    QVERIFY(none.grab().save(folder + QStringLiteral("/FDIAdett_vuoto.png")));
    m_settings.policy.set(AttachmentPolicy::Operation::Receipt, Mode::Ask);
    FDIA screen(m_settings, *m_db, m_dialogs);
    screen.show();
    QVERIFY(screen.grab().save(folder + QStringLiteral("/FDIA.png")));
    m_dialogs.answerFiles({fixture("ricevuta_tre_indagini.xml")});
    QTest::mouseClick(child<QPushButton>(&screen, "Carica"), Qt::LeftButton);
    QVERIFY(screen.grab().save(folder + QStringLiteral("/FDIA_risultato.png")));
}

QTEST_MAIN(TestReceiptScreens)
#include "test_receipt_screens.moc"
