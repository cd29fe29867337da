/*
 * Tests the screen-level request intake with scripted dialogs. The first test loads picked files
 * through RequestLoading::run. The second fetches from a certified-mail mailbox whose keys are not
 * configured. init gives each test a freshly installed home and an open database, and sets the
 * load attachment mode to Never; cleanup drops both. The file dialog is answered from a script.
 * FilterDialogs also records the filter the dialog was opened with, so the test can check which
 * extensions the picker offers. Shown messages are read back from the scripted dialogs and
 * compared with the exact texts and titles.
 */
#include <QtTest>

#include <QWidget>

#include "RequestLoading.h"
#include "ScriptedDialogs.h"
#include "TestHome.h"
#include "TestMail.h"
#include "TestSigning.h"

using namespace vespo;
using namespace vespo::test;
using Operation = vespo::AttachmentPolicy::Operation;
using Mode = vespo::AttachmentPolicy::Mode;

namespace {

// The scripted dialogs, keeping the filter the file dialog was opened with.
class FilterDialogs : public ScriptedDialogs
{
  public:
    // Records the filter first, then hands over to the base class, which returns the scripted file
    // list.
    QStringList openFiles(const QString& title, const QString& folder, const QString& filter) override
    {
        filters << filter;
        return ScriptedDialogs::openFiles(title, folder, filter);
    }
    // One entry per file dialog opened, in the order they were opened.
    QStringList filters;
};

// REQUESTS_DIR is a string-literal macro, joined at compile time to the folder separator.
QByteArray request(const char* name)
{
    return readBytes(QStringLiteral(REQUESTS_DIR "/") + QString::fromLatin1(name));
}

} // namespace

class TestPecScreens : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void init();
    void cleanup();
    void loadingTakesSignedFilesAndMessages();
    void mailboxNotConfigured();

  private:
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<Database> m_db;
    RunSettings m_settings;
    FilterDialogs m_dialogs;
};

void TestPecScreens::init()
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
    // Attachments are not taken on load, so the only scripted answer the run needs is the file
    // list.
    m_settings.policy.set(Operation::Load, Mode::Never);
    // Reset so the filters and answers of a previous test do not carry into this one.
    m_dialogs = FilterDialogs();
}

void TestPecScreens::cleanup()
{
    m_db.reset();
    m_home.reset();
}

void TestPecScreens::loadingTakesSignedFilesAndMessages()
{
    // Builds a test certificate authority and a signer issued by it; an empty returned string is
    // what the test expects on success.
    TestSigning pki;
    QCOMPARE(pki.makeAuthority(QStringLiteral("ca"), QStringLiteral("Autorita di prova")), QString());
    QCOMPARE(pki.makeSigner(QStringLiteral("mario"), QStringLiteral("Mario Rossi"), QStringLiteral("ca")),
             QString());
    const QString signedFile = m_home->file(QStringLiteral("12345678901-00R4M20060000103.xml.p7m"));
    // The first input is a signed .p7m file whose content is the fixture request signed by the
    // signer made above.
    QVERIFY(writeBytes(signedFile,
                       pki.sign(request("12345678901-00R4M20060000103.xml"), QStringLiteral("mario"))));
    const QByteArray from = "indagini@pec.agenziaentrate.it";
    const QString message = m_home->file(QStringLiteral("richiesta.eml"));
    // The second input is a certified message wrapping a plain message from the same sender, with
    // the other request attached as application/xml.
    QVERIFY(
        writeBytes(message, certifiedMessage(from, plainMessage(from, "Richiesta",
                                                                {{"12345678901-00R4M20060000104.xml",
                                                                  request("12345678901-00R4M20060000104.xml"),
                                                                  "application/xml"}}))));
    // The single file dialog returns both paths, in this order.
    m_dialogs.answerFiles({signedFile, message});
    int rebuilds = 0;
    QWidget frame;
    // The callback counts list rebuilds; at least one is required once requests are stored.
    const auto results = RequestLoading::run(&frame, m_settings, *m_db, m_dialogs, [&] { ++rebuilds; });

    // Exactly one file dialog, and its filter must offer XML, signed and mail files in both letter
    // cases.
    QCOMPARE(m_dialogs.filters.size(), 1);
    QVERIFY2(
        m_dialogs.filters[0].startsWith(QStringLiteral("Indagini (*.xml *.XML *.p7m *.P7M *.eml *.EML)")),
        qPrintable(m_dialogs.filters[0]));
    QCOMPARE(results.size(), 2);
    QVERIFY(rebuilds >= 1);
    const QStringList texts = m_dialogs.texts();
    QCOMPARE(texts.size(), 2);
    // The signed file's message names the signer and, because these settings set no
    // trusted-certificates folder, ends by saying the signature is intact but the signer
    // unchecked.
    QVERIFY2(texts[0].startsWith(
                 QStringLiteral("Indagine Numero 12345678901-00R4M20060000103 creata\rFile firmato "
                                "da Mario Rossi il ")),
             qPrintable(texts[0]));
    QVERIFY2(texts[0].endsWith(
                 QStringLiteral("(firma integra, firmatario NON verificato: cartella dei certificati "
                                "fidati non configurata)")),
             qPrintable(texts[0]));
    // The request that came by mail gets the plain creation message.
    QCOMPARE(texts[1], QStringLiteral("Indagine Numero 12345678901-00R4M20060000104 creata"));
    // As the expected rows show, only the request taken from the message records the sender in
    // INDAGINE_PEC; the signed file leaves it <null>.
    QCOMPARE(
        rows(*m_db, QStringLiteral("SELECT CODICE_UNIVOCO, INDAGINE_PEC FROM A_DATIGENERALI ORDER BY 1")),
        QStringList({QStringLiteral("12345678901-00R4M20060000103|<null>"),
                     QStringLiteral("12345678901-00R4M20060000104|indagini@pec.agenziaentrate.it")}));
}

void TestPecScreens::mailboxNotConfigured()
{
    QWidget frame;
    // The fresh home's configuration has none of the mailbox keys, so the fetch fails and one
    // message names all three missing keys.
    const PecFetch::Result result = RequestLoading::fetchMailbox(&frame, m_settings, *m_db, m_dialogs, {});
    QVERIFY(result.failed());
    QCOMPARE(m_dialogs.texts(), QStringList{QStringLiteral(
                                    "Scarica da PEC non riuscito: casella PEC non configurata: mancano nella "
                                    "sezione [opzioni] le chiavi PEC_Server, PEC_Utente, PEC_Password")});
    // The message comes under the title of the mailbox command.
    QCOMPARE(m_dialogs.last().title, QStringLiteral("Scarica da PEC"));
}

QTEST_MAIN(TestPecScreens)
#include "test_pec_screens.moc"
