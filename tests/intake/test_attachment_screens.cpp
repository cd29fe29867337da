/*
 * Widget tests for the attachment list, the attachment policy dialog, the server-name dialog and
 * request loading. Each test gets a fresh TestHome with an installed database, and RunSettings
 * pointing at files inside it. ScriptedDialogs replaces every message box and file dialog: it
 * returns answers scripted in advance and records what was shown, so the tests can assert on exact
 * texts, titles and icons. grab saves screenshots to the temp folder, and those files are never
 * checked. cleanup drops the database before the home.
 */
#include <QtTest>

#include <QTextBrowser>
#include <QtWidgets>

#include "FAllegati.h"
#include "FRicAllegati.h"
#include "FServer.h"
#include "RequestLoading.h"
#include "ScriptedDialogs.h"
#include "SettingsStore.h"
#include "TestHome.h"
#include "TextFile.h"

using namespace vespo;
using vespo::test::ScriptedDialogs;
using vespo::test::TestHome;
using Operation = vespo::AttachmentPolicy::Operation;
using Mode = vespo::AttachmentPolicy::Mode;

namespace {

// Request code whose attachments live in ALLEGATI/INDAGINE_<code>/ under the home.
const QString code = QStringLiteral("12345678901-00R4M20060000103");

// The widget is shown and pending events processed first, so it is laid out before the image is
// taken.
void grab(QWidget& w, const QString& name)
{
    w.show();
    QCoreApplication::processEvents();
    w.grab().save(QDir::temp().filePath(name));
}

} // namespace

class TestAttachmentScreens : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void init();
    void cleanup();
    void attachmentList();
    void attachmentListRefusesUnsafeCode();
    void policyFirstRun();
    void policyStoredValues();
    void serverName();
    void loadingWithProgress();
    void loadingCancelled();

  private:
    // Ends with a slash, so a file name can be appended directly.
    QString folder() const
    {
        return m_settings.attachmentsFolder + QStringLiteral("INDAGINE_") + code + QLatin1Char('/');
    }

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<Database> m_db;
    RunSettings m_settings;
    ScriptedDialogs m_dialogs;
};

// Settings and dialogs are reset before each test, so policy, config and scripted answers from one
// test do not leak into the next.
void TestAttachmentScreens::init()
{
    VESPO_REQUIRE_BACKEND();
    m_home = std::make_unique<TestHome>();
    QVERIFY(m_home->install());
    m_db = m_home->open();
    QVERIFY(m_db);
    m_settings = RunSettings();
    m_settings.home = m_home->path();
    m_settings.configPath = m_home->file(QStringLiteral("configurazione.ini"));
    m_settings.attachmentsFolder = m_home->file(QStringLiteral("ALLEGATI")) + QLatin1Char('/');
    m_dialogs = ScriptedDialogs();
}

void TestAttachmentScreens::cleanup()
{
    m_db.reset();
    m_home.reset();
}

void TestAttachmentScreens::attachmentList()
{
    // Two files and one subfolder go into the request folder. The list must show the files only.
    m_home->writeFile(QStringLiteral("ALLEGATI/INDAGINE_") + code + QStringLiteral("/") + code +
                          QStringLiteral(".xml"),
                      "<x/>");
    m_home->writeFile(QStringLiteral("ALLEGATI/INDAGINE_") + code + QStringLiteral("/") + code +
                          QStringLiteral("_RISPOSTA.xml"),
                      "<y/>");
    QDir().mkpath(folder() + QStringLiteral("sottocartella"));
    // The document to add sits outside the attachments folder and is copied in.
    m_home->writeFile(QStringLiteral("posta/Documento firmato.pdf"), "%PDF");

    FAllegati screen(m_settings, code, QStringLiteral("ROSSI MARIO"), m_dialogs);
    QList<QUrl> opened;
    // The opener is injected, so a double click records the URL instead of launching a program.
    screen.setOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    QCOMPARE(screen.windowTitle(), QStringLiteral("Allegati"));
    QCOMPARE(screen.findChild<QLabel*>("Ltipo")->text(), QStringLiteral("Indagine: ") + code);
    QCOMPARE(screen.findChild<QLabel*>("LSog")->text(), QStringLiteral("Soggetto: ROSSI MARIO"));
    auto* list = screen.findChild<QTreeWidget*>("LVAll");
    QVERIFY(list);
    QCOMPARE(list->headerItem()->text(0), QStringLiteral("Documento"));
    QCOMPARE(list->toolTip(), QStringLiteral("Doppio click per aprire il documento."));
    QCOMPARE(list->topLevelItemCount(), 2); // the subfolder is no attachment

    // Aggiungi: asked, copied, listed.
    m_dialogs.answerFile(m_home->file(QStringLiteral("posta/Documento firmato.pdf")));
    m_dialogs.answer(Answer::Yes);
    QTest::mouseClick(screen.findChild<QPushButton*>("CAggiungi"), Qt::LeftButton);
    QCOMPARE(m_dialogs.last().text,
             QStringLiteral("Confermi la copia di ") +
                 QDir::toNativeSeparators(m_home->file(QStringLiteral("posta/Documento firmato.pdf"))) +
                 QStringLiteral("?"));
    QCOMPARE(m_dialogs.last().title, QStringLiteral("Conferma copia allegato"));
    QCOMPARE(list->topLevelItemCount(), 3);
    QVERIFY(QFileInfo::exists(folder() + QStringLiteral("Documento firmato.pdf")));

    // The same name again is refused before any question.
    m_dialogs.answerFile(m_home->file(QStringLiteral("posta/Documento firmato.pdf")));
    QTest::mouseClick(screen.findChild<QPushButton*>("CAggiungi"), Qt::LeftButton);
    QCOMPARE(m_dialogs.last().text, QStringLiteral("Il documento scelto è già presente nella lista"));
    QCOMPARE(m_dialogs.last().title, QStringLiteral("Copia allegato"));

    grab(screen, QStringLiteral("FAllegati.png"));

    // Double click opens the document with the desktop's program.
    QTreeWidgetItem* first = list->topLevelItem(0);
    const QRect rect = list->visualItemRect(first);
    // A single click first makes the row current before the double click opens it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened[0].toLocalFile(), folder() + first->text(0));

    // Elimina: removes the file from the disk.
    list->setCurrentItem(first);
    const QString name = first->text(0);
    m_dialogs.answer(Answer::Yes);
    QTest::mouseClick(screen.findChild<QPushButton*>("CElimina"), Qt::LeftButton);
    QCOMPARE(m_dialogs.last().text,
             QStringLiteral("Confermi la cancellazione dalla lista ALLEGATI del file: ") + name);
    QCOMPARE(m_dialogs.last().title, QStringLiteral("Conferma cancellazione da Allegati"));
    QVERIFY(!QFileInfo::exists(folder() + name));
    QCOMPARE(list->topLevelItemCount(), 2);
    // Zero means every dialog the screen opened had a scripted answer.
    QCOMPARE(m_dialogs.unscripted, 0);
}

// A code of "../.." would point outside the attachments folder. The screen lists nothing,
// addDocument reports an error naming the code, and ALLEGATI stays empty even though a file and a
// Yes were scripted.
void TestAttachmentScreens::attachmentListRefusesUnsafeCode()
{
    m_home->writeFile(QStringLiteral("segreto.txt"), "x");
    m_dialogs.answerFile(m_home->file(QStringLiteral("segreto.txt")));
    m_dialogs.answer(Answer::Yes);
    FAllegati screen(m_settings, QStringLiteral("../.."), QString(), m_dialogs);
    QCOMPARE(screen.findChild<QTreeWidget*>("LVAll")->topLevelItemCount(), 0);
    screen.addDocument();
    QVERIFY(m_dialogs.last().text.startsWith(QLatin1String("ALLEGATI Errore: il codice indagine ../..")));
    QCOMPARE(
        QDir(m_home->file(QStringLiteral("ALLEGATI"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        QStringList());
}

void TestAttachmentScreens::policyFirstRun()
{
    // Fresh settings count as a first run. All three operations start on the S choice, and bold
    // marks the chosen radio button.
    QVERIFY(m_settings.policy.firstRun());
    FRicAllegati screen(m_settings, *m_db, m_dialogs);
    QCOMPARE(screen.windowTitle(), QStringLiteral("Configurazione Gestione Allegati"));
    for (const char* name : {"OP1S", "OP2S", "OP3S"}) {
        auto* radio = screen.findChild<QRadioButton*>(name);
        QVERIFY(radio && radio->isChecked() && radio->font().bold());
    }
    QVERIFY(!screen.findChild<QRadioButton*>("OP1C")->font().bold());
    QCOMPARE(screen.findChild<QLineEdit*>("vDIR")->text(), m_settings.attachmentsFolder);
    QVERIFY(screen.findChild<QLineEdit*>("vDIR")->isReadOnly());
    grab(screen, QStringLiteral("FRicAllegati.png"));

    // Closing without confirming: the empty stored values read as "C".
    screen.findChild<QPushButton*>("Chiudi")->click();
    QCOMPARE(m_settings.policy.mode(Operation::Load), Mode::Ask);
    QVERIFY(m_settings.policy.firstRun());

    FRicAllegati again(m_settings, *m_db, m_dialogs);
    again.findChild<QRadioButton*>("OP1M")->click();
    again.findChild<QRadioButton*>("OP2C")->click();
    QVERIFY(again.findChild<QRadioButton*>("OP1M")->font().bold());
    QVERIFY(!again.findChild<QRadioButton*>("OP1S")->font().bold());
    // Conferma stores the letter of each group's chosen option under CFA/OP1..OP3 and updates the
    // in-memory policy. The rows show M mapping to Never, C to Ask and S to Always, and that the
    // first run is then over.
    QTest::mouseClick(again.findChild<QPushButton*>("Conferma"), Qt::LeftButton);
    QCOMPARE(m_dialogs.last().text,
             QStringLiteral("Configurazione Gestione Allegati Registrata correttamente"));
    QCOMPARE(m_dialogs.last().title, QStringLiteral("Gestione Allegati"));
    QCOMPARE(m_dialogs.last().icon, Icon::Information);
    SettingsStore store(*m_db);
    QCOMPARE(store.read("CFA", "OP1"), QStringLiteral("M"));
    QCOMPARE(store.read("CFA", "OP2"), QStringLiteral("C"));
    QCOMPARE(store.read("CFA", "OP3"), QStringLiteral("S"));
    QCOMPARE(m_settings.policy.mode(Operation::Load), Mode::Never);
    QCOMPARE(m_settings.policy.mode(Operation::Response), Mode::Ask);
    QCOMPARE(m_settings.policy.mode(Operation::Receipt), Mode::Always);
    QVERIFY(!m_settings.policy.firstRun());
}

// Stored values preselect their options. The unknown "X" falls back to S.
void TestAttachmentScreens::policyStoredValues()
{
    SettingsStore store(*m_db);
    store.write("CFA", "OP1", "C");
    store.write("CFA", "OP2", "M");
    store.write("CFA", "OP3", "X");
    // With these two settings, the folder field gets a suffix marking it as a shared folder.
    m_settings.config.rfq7 = QStringLiteral("0");
    m_settings.mode = DbMode::ServerDsn;
    FRicAllegati screen(m_settings, *m_db, m_dialogs);
    QVERIFY(screen.findChild<QRadioButton*>("OP1C")->isChecked());
    QVERIFY(screen.findChild<QRadioButton*>("OP2M")->isChecked());
    QVERIFY(screen.findChild<QRadioButton*>("OP3S")->isChecked());
    QCOMPARE(screen.findChild<QLineEdit*>("vDIR")->text(),
             m_settings.attachmentsFolder + QStringLiteral("  (cartella condivisa)"));
}

void TestAttachmentScreens::serverName()
{
    const QString shares = m_home->file(QStringLiteral("condivisioni"));
    // The base file fixes the key order. The current config carries the values plus one key the
    // base does not have.
    m_home->writeFile(
        QStringLiteral("configurazione_base.ini"),
        "[connessione]\r\n[opzioni]\r\nrfq=VESPO00000000\r\ndebug=0\r\nServer_Utente=\r\nServer_Password=\r\n"
        "Server_Nome=\r\nPC=\r\nServer_Radice_Condivisioni=/mnt\r\nServer_Conn=\r\n");
    m_home->writeConfig(
        QStringLiteral("rfq=VESPO00000X00\ndebug=1\nServer_Conn=DRIVER={PostgreSQL Unicode};SERVER=db\n"
                       "Server_Radice_Condivisioni=") +
        shares + QStringLiteral("\nPCODBC=ANAGRAFE\n"));
    m_settings.config.rfq7 = QStringLiteral("0");
    m_settings.config.serverUser = QStringLiteral("sa");
    m_settings.config.serverPassword = QStringLiteral("zq");
    m_settings.config.shareRoot = shares;

    FServer screen(m_settings, m_dialogs);
    QCOMPARE(screen.windowTitle(), QStringLiteral("Collegamento a Server"));
    auto* name = screen.findChild<QLineEdit*>("nser");
    QVERIFY(name && name->text().isEmpty());
    grab(screen, QStringLiteral("FServer.png"));
    auto* registerButton = screen.findChild<QPushButton*>("Registra");

    // F1 explains how to create the shared folder.
    m_settings.helpPath = m_home->file(QStringLiteral("help/html/index.html"));
    screen.show();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    QTest::keyClick(&screen, Qt::Key_F1);
    auto* help = screen.findChild<QTextBrowser*>(QStringLiteral("helpBrowser"));
    QVERIFY(help && help->isVisible());
    QVERIFY(help->source().toString().endsWith(QLatin1String("cartella-condivisa.html")));
    help->window()->close();

    // An empty name is refused with a critical message.
    QTest::mouseClick(registerButton, Qt::LeftButton);
    QCOMPARE(m_dialogs.last().text, QStringLiteral("Indicare il nome del Server."));
    QCOMPARE(m_dialogs.last().title, QStringLiteral("Nome del Server non corretto"));
    QCOMPARE(m_dialogs.last().icon, Icon::Critical);

    // A name is accepted only when the share root holds <name>/V2ALLEGATI. A path like "../.." is
    // refused the same way, and the stored server name stays empty.
    for (const QString& wrong : {QStringLiteral("SRV01"), QStringLiteral("../..")}) {
        name->setText(wrong);
        QTest::mouseClick(registerButton, Qt::LeftButton);
        QCOMPARE(m_dialogs.last().text,
                 QStringLiteral("Non risulta registrata una directory con il nome condiviso 'V2ALLEGATI'. "));
        QVERIFY(m_settings.config.serverName.isEmpty());
    }

    QDir().mkpath(shares + QStringLiteral("/SRV01/V2ALLEGATI"));
    // Surrounding blanks are trimmed before the name is checked and stored.
    name->setText(QStringLiteral(" SRV01 "));
    QTest::mouseClick(registerButton, Qt::LeftButton);
    QCOMPARE(screen.result(), int(QDialog::Accepted));
    QCOMPARE(m_settings.config.serverName, QStringLiteral("SRV01"));
    const QString written = *TextFile::read(m_settings.configPath);
    // The file is rewritten in the base file's key order with CRLF line ends. User, password, name
    // and share root come from the settings, other values from the current config, and the extra
    // key PCODBC is appended at the end.
    QCOMPARE(
        written.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts),
        QStringList({"[connessione]", "[opzioni]", "rfq=VESPO00000X00", "debug=1", "Server_Utente=sa",
                     "Server_Password=zq", "Server_Nome=SRV01", "PC=", "Server_Radice_Condivisioni=" + shares,
                     "Server_Conn=DRIVER={PostgreSQL Unicode};SERVER=db", "PCODBC=ANAGRAFE"}));
}

void TestAttachmentScreens::loadingWithProgress()
{
    // Always for Load means each loaded request also gets its XML copied into its attachments
    // folder, as the final check shows.
    m_settings.policy.set(Operation::Load, Mode::Always);
    QWidget frame;
    int rebuilds = 0;
    m_dialogs.answerFiles({QStringLiteral(REQUESTS_DIR "/12345678901-00R4M20060000103.xml"),
                           QStringLiteral(REQUESTS_DIR "/DATICERT.XML"),
                           QStringLiteral(REQUESTS_DIR "/12345678901-00R4M20060000104.xml")});
    // Three files are picked in one multi-select dialog, one of them DATICERT.XML. Each gets a
    // result, and the rebuild callback runs once for the whole batch.
    const auto results = RequestLoading::run(&frame, m_settings, *m_db, m_dialogs, [&] { ++rebuilds; });
    QCOMPARE(m_dialogs.fileDialogTitles,
             QStringList{QStringLiteral("Scelta File XML da caricare (selezione multipla attiva)")});
    QCOMPARE(results.size(), 3);
    QCOMPARE(rebuilds, 1);
    QCOMPARE(m_dialogs.last().text, QStringLiteral("Le indagini selezionate sono state create. "));
    QVERIFY(QFileInfo::exists(folder() + code + QStringLiteral(".xml")));
}

void TestAttachmentScreens::loadingCancelled()
{
    int rebuilds = 0;
    // An empty selection stands for a cancelled file dialog.
    m_dialogs.answerFiles({});
    // A null parent is accepted. Cancelling shows no message, triggers no rebuild and returns no
    // results.
    QVERIFY(RequestLoading::run(nullptr, m_settings, *m_db, m_dialogs, [&] { ++rebuilds; }).isEmpty());
    QCOMPARE(m_dialogs.shown.size(), 0);
    QCOMPARE(rebuilds, 0);
}

QTEST_MAIN(TestAttachmentScreens)
#include "test_attachment_screens.moc"
