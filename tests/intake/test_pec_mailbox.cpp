/*
 * Tests PecMailbox and the "pec" command against a private IMAP server, which main starts through
 * a script once for the whole program. libcurl helpers append certified messages built with
 * TestMail to the inbox and clear their read flags. The test then writes the server's settings
 * into the home's configuration and runs "pec". It checks the output, the stored rows, the filed
 * PDFs, which messages stay unread, and that the password appears in no output or log. main sets
 * the global server pointer before any test runs; if the server does not start, main returns
 * skipExitCode.
 */
#include <QtTest>

#include <curl/curl.h>

#include "CliRun.h"
#include "PecMailbox.h"
#include "TestHome.h"
#include "TestMail.h"

using namespace vespo;
using namespace vespo::test;

namespace {

// The private IMAP server of scripts/imap-server.sh, started for this test program.
struct ImapServer
{
    // The server's working folder. The same path is passed to the script's start and stop.
    QTemporaryDir dir;
    QString port, user, password, ca;
    QString problem;

    // Runs the start script with no timeout, then reads "export NAME=value" lines from the env
    // file it leaves behind. section keeps everything after the first '=', so a value containing
    // '=' stays whole. Success needs only the port; the other values may stay empty.
    bool start()
    {
        QProcess p;
        p.start(QStringLiteral("bash"),
                {QStringLiteral(SCRIPTS_DIR "/imap-server.sh"), QStringLiteral("start"), dir.path()});
        // Keeps the script's stderr so main can print why the server did not start.
        if (!p.waitForFinished(-1) || p.exitCode() != 0) {
            problem = QString::fromLocal8Bit(p.readAllStandardError());
            return false;
        }
        QFile env(dir.filePath(QStringLiteral("env")));
        if (!env.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray& line : env.readAll().split('\n')) {
            const QString text = QString::fromUtf8(line).remove(QStringLiteral("export "));
            const QString value = text.section(QLatin1Char('='), 1);
            if (text.startsWith(QLatin1String("VESPO_TEST_IMAP_PORT=")))
                port = value;
            else if (text.startsWith(QLatin1String("VESPO_TEST_IMAP_USER=")))
                user = value;
            else if (text.startsWith(QLatin1String("VESPO_TEST_IMAP_PASSWORD=")))
                password = value;
            else if (text.startsWith(QLatin1String("VESPO_TEST_IMAP_CA=")))
                ca = value;
        }
        return !port.isEmpty();
    }
    // Stops the server on the same folder whatever start returned.
    ~ImapServer()
    {
        QProcess::execute(QStringLiteral("bash"), {QStringLiteral(SCRIPTS_DIR "/imap-server.sh"),
                                                   QStringLiteral("stop"), dir.path()});
    }
};

ImapServer* server = nullptr;

// Reports the whole chunk as handled so libcurl keeps going, while the server's answers are thrown
// away.
size_t discard(char*, size_t size, size_t count, void*)
{
    return size * count;
}

// Runs one IMAP request on the inbox with libcurl: an upload appends the message.
bool imap(const QByteArray& request, const QByteArray& upload = {})
{
    CURL* curl = curl_easy_init();
    const QByteArray url = "imaps://127.0.0.1:" + server->port.toLatin1() + "/INBOX";
    const QByteArray user = server->user.toLatin1(), password = server->password.toLatin1(),
                     ca = server->ca.toLocal8Bit();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    FILE* in = nullptr;
    if (!upload.isEmpty()) {
        in = fmemopen(const_cast<char*>(upload.constData()), size_t(upload.size()), "rb");
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READDATA, in);
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(upload.size()));
    } else {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.constData());
    }
    const CURLcode code = curl_easy_perform(curl);
    if (in)
        fclose(in);
    curl_easy_cleanup(curl);
    return code == CURLE_OK;
}

// Returns the sample request with its code replaced, or an empty array if the sample cannot be
// read.
QByteArray request(const QByteArray& code)
{
    QFile f(QStringLiteral(REQUESTS_DIR "/12345678901-00R4M20060000103.xml"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().replace("00R4M20060000103", code) : QByteArray();
}

// Wraps a message from the request sender, with the XML and a small PDF named provvedimento.pdf,
// in a certified envelope.
QByteArray requestMessage(const QByteArray& name, const QByteArray& content)
{
    const QByteArray sender = "indagini@pec.agenziaentrate.it";
    return certifiedMessage(
        sender, plainMessage(sender, "Richiesta",
                             {{name, content, "application/xml"}, {"provvedimento.pdf", "%PDF-1.4\n"}}));
}

} // namespace

class TestPecMailbox : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void fetchStoresAndMarksRead();
    void settingsMissing();
};

void TestPecMailbox::fetchStoresAndMarksRead()
{
    if (TestHome::onServer())
        QSKIP("the command runs on the installation's own database");
    TestHome home;
    QVERIFY(home.install());
    const QStringList codes{QStringLiteral("00R4M20060000201"), QStringLiteral("00R4M20060000202"),
                            QStringLiteral("00R4M20060000203")};
    // The three well-formed messages are appended first. The unread list checked below expects
    // UIDs 1 to 4 in append order.
    for (const QString& code : codes)
        QVERIFY(imap({}, requestMessage(code.toLatin1() + ".xml", request(code.toLatin1()))));
    // The fourth message's request is cut short: not well-formed XML.
    QVERIFY(imap({}, requestMessage("rotta.xml", request("00R4M20060000204").left(600))));
    // libcurl appends messages as read: they arrive unread in a real mailbox.
    QVERIFY(imap("UID STORE 1:* -FLAGS (\\Seen)"));

    // The mailbox's keys, and the debug log on.
    QFile config(home.file(QStringLiteral("configurazione.ini")));
    QVERIFY(config.open(QIODevice::ReadOnly));
    // Turning debug on makes the command write DebugList.txt, which the end of the test reads.
    QByteArray ini = config.readAll().replace("debug=0", "debug=1");
    config.close();
    // Appends the connection keys at the end of the text read back from the configuration.
    ini += ("\nPEC_Server=127.0.0.1\nPEC_Porta=" + server->port + "\nPEC_Utente=" + server->user +
            "\nPEC_Password=" + server->password + "\nPEC_Certificati=" + server->ca + "\n")
               .toUtf8();
    home.writeFile(QStringLiteral("configurazione.ini"), ini);

    PecMailbox::Account account;
    account.server = QStringLiteral("127.0.0.1");
    account.port = server->port.toInt();
    account.user = server->user;
    account.password = server->password;
    account.certificates = server->ca;
    QString error;
    // All four appended messages are unread before the command runs.
    QCOMPARE(PecMailbox(account).unread(&error), std::optional(QList<qint64>{1, 2, 3, 4}));

    CliOutput o = runCli(home.path(), {QStringLiteral("pec"), QStringLiteral("--non-allegare")});
    // The run ends Failed because of message 4, yet the three good messages are still stored and
    // marked read.
    QCOMPARE(o.code, int(Cli::Failed));
    for (int uid = 1; uid <= 3; ++uid)
        QVERIFY2(o.out.contains(QStringLiteral("messaggio PEC %1 (INBOX): segnato come letto\n").arg(uid)),
                 qPrintable(o.out));
    // The bad attachment is reported under the message's name followed by the attachment name.
    QVERIFY2(o.out.contains(QStringLiteral("messaggio PEC 4 (INBOX)/rotta.xml: XML non valido")),
             qPrintable(o.out));
    // The broken message is left unread, so a later run finds it again.
    QVERIFY2(o.out.endsWith(QStringLiteral("messaggio PEC 4 (INBOX): lasciato da leggere\n")),
             qPrintable(o.out));
    QCOMPARE(PecMailbox(account).unread(&error), std::optional(QList<qint64>{4}));
    auto db = home.open();
    const QString stored =
        QStringLiteral("SELECT CODICE_UNIVOCO, INDAGINE_PEC FROM A_DATIGENERALI ORDER BY 1");
    QStringList expected;
    for (const QString& code : codes)
        expected << QStringLiteral("12345678901-") + code + QStringLiteral("|indagini@pec.agenziaentrate.it");
    QCOMPARE(rows(*db, stored), expected);
    // The procedure's PDF went to each request's folder.
    for (const QString& code : codes)
        QVERIFY(QFileInfo::exists(home.file(QStringLiteral("ALLEGATI/INDAGINE_12345678901-") + code +
                                            QStringLiteral("/provvedimento.pdf"))));

    // A second fetch finds only the broken message, and stores nothing.
    o = runCli(home.path(), {QStringLiteral("pec"), QStringLiteral("--non-allegare")});
    // Message 4 is still broken, so the second run fails again and marks nothing read.
    QCOMPARE(o.code, int(Cli::Failed));
    QVERIFY2(!o.out.contains(QStringLiteral("segnato come letto")), qPrintable(o.out));
    QCOMPARE(rows(*db, stored), expected);
    QCOMPARE(PecMailbox(account).unread(&error), std::optional(QList<qint64>{4}));

    // The password is in no output and no log line.
    QVERIFY(!o.out.contains(server->password) && !o.err.contains(server->password));
    QFile log(home.file(QStringLiteral("DebugList.txt")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray logText = log.readAll();
    QVERIFY(logText.contains("Scarica da PEC: imaps://127.0.0.1:"));
    // Checks the debug log for the connection line and the absence of the password.
    QVERIFY(!logText.contains(server->password.toLatin1()));
}

void TestPecMailbox::settingsMissing()
{
    if (TestHome::onServer())
        QSKIP("the command runs on the installation's own database");
    TestHome home;
    QVERIFY(home.install());
    // A fresh install has no PEC keys. The expected message names only PEC_Server, PEC_Utente and
    // PEC_Password, not PEC_Porta or PEC_Certificati.
    const CliOutput o = runCli(home.path(), {QStringLiteral("pec")});
    QCOMPARE(o.code, int(Cli::Failed));
    QCOMPARE(o.err,
             QStringLiteral("Scarica da PEC: casella PEC non configurata: mancano nella sezione [opzioni] "
                            "le chiavi PEC_Server, PEC_Utente, PEC_Password\n"));
}

// The server is started once for the program; without it the test reports itself skipped.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ImapServer imapServer;
    if (!imapServer.start()) {
        fprintf(stderr, "server IMAP di prova non avviato: %s\n", qPrintable(imapServer.problem));
        return skipExitCode;
    }
    server = &imapServer;
    // Must run before any curl_easy_init in imap().
    curl_global_init(CURL_GLOBAL_DEFAULT);
    TestPecMailbox test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_pec_mailbox.moc"
