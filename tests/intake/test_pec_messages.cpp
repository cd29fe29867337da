/*
 * Tests PecMessage parsing and the loading of whole certified-mail files through the "load" and
 * "receipts" commands. initTestCase makes a test authority and a signer once and signs the sample
 * request. requestMail reuses that signed request, wrapping it and a PDF in a certified message.
 * The parsing rows check certification, sender, attachment names and the attachment limit. The
 * other tests write .eml files into the home's posta folder and check output lines, filed
 * attachments and database fields. They also check that a repeated load keeps values edited in the
 * database.
 */
#include <QtTest>

#include "CliRun.h"
#include "PecMessage.h"
#include "TestHome.h"
#include "TestMail.h"
#include "TestSigning.h"

using namespace vespo;
using namespace vespo::test;

namespace {

const QString key = QStringLiteral("12345678901-00R4M20060000103");
const QByteArray pecSender = "indagini@pec.agenziaentrate.it";
// Compared byte for byte with the PDF that parsing and filing produce.
const QByteArray pdf = "%PDF-1.4\n% provvedimento di prova\n%%EOF\n";

QByteArray requestBytes()
{
    return readBytes(QStringLiteral(REQUESTS_DIR "/12345678901-00R4M20060000103.xml"));
}

// A receipt with diagnostic code OK for the sample's request code, with CRLF line ends.
QByteArray receiptBytes()
{
    return "<?xml version=\"1.0\"?>\r\n<RICEVUTA_DIAGNOSTICO>\r\n<CF_OPERATORE>12345678901</CF_OPERATORE>"
           "<CODICE_DIAGNOSTICO>OK</CODICE_DIAGNOSTICO><IDENTIFICATIVO_RICHIESTA>00R4M20060000103"
           "</IDENTIFICATIVO_RICHIESTA></RICEVUTA_DIAGNOSTICO>\r\n";
}

} // namespace

class TestPecMessages : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase();
    void parsing_data();
    void parsing();
    void requestMessage();
    void receiptMessage();
    void messageWithNothingUsable();

  private:
    QString write(TestHome& home, const QString& name, const QByteArray& bytes);
    CliOutput load(TestHome& home, const QStringList& args);
    QByteArray requestMail(const QString& attachmentName = QStringLiteral("provvedimento.pdf"));

    TestSigning m_pki;
    // Signed once in initTestCase. An empty result fails the whole program there.
    QByteArray m_signedRequest;
};

void TestPecMessages::initTestCase()
{
    // makeAuthority and makeSigner return an empty string on success, and otherwise the error
    // text.
    QCOMPARE(m_pki.makeAuthority(QStringLiteral("ca"), QStringLiteral("Autorita di prova")), QString());
    QCOMPARE(
        m_pki.makeSigner(QStringLiteral("ufficio"), QStringLiteral("Ufficio Indagini"), QStringLiteral("ca")),
        QString());
    m_signedRequest = m_pki.sign(requestBytes(), QStringLiteral("ufficio"));
    QVERIFY2(!m_signedRequest.isEmpty(), qPrintable(m_pki.lastError));
}

QByteArray TestPecMessages::requestMail(const QString& attachmentName)
{
    // The signed request is named "<key>.xml.p7m", and the second attachment takes the caller's
    // name.
    const QByteArray original = plainMessage(
        pecSender, "Richiesta di indagine",
        {{(key + QStringLiteral(".xml.p7m")).toUtf8(), m_signedRequest, "application/pkcs7-mime"},
         {attachmentName.toUtf8(), pdf, "application/pdf"}});
    return certifiedMessage(pecSender, original);
}

QString TestPecMessages::write(TestHome& home, const QString& name, const QByteArray& bytes)
{
    const QString path = home.file(QStringLiteral("posta/") + name);
    // Returns an empty path if writing fails, and callers pass the result on unchecked.
    return writeBytes(path, bytes) ? path : QString();
}

CliOutput TestPecMessages::load(TestHome& home, const QStringList& args)
{
    return runCli(home.path(), QStringList{QStringLiteral("load")} + args);
}

void TestPecMessages::parsing_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<bool>("certified");
    QTest::addColumn<QStringList>("attachments");
    QTest::addColumn<QString>("error");
    // The same plain message serves both as the "plain" row and, wrapped, as the "certified" row.
    const QByteArray original = plainMessage(pecSender, "Richiesta", {{"a.xml", "<x/>"}, {"b.pdf", pdf}});
    QTest::newRow("certified") << certifiedMessage(pecSender, original) << true
                               << QStringList{QStringLiteral("a.xml"), QStringLiteral("b.pdf")} << QString();
    QTest::newRow("plain") << original << false
                           << QStringList{QStringLiteral("a.xml"), QStringLiteral("b.pdf")} << QString();
    QList<MailPart> many;
    // The expected error assumes PecMessage::maxAttachments is below 100.
    for (int i = 0; i < 100; ++i)
        many << MailPart{"allegato" + QByteArray::number(i) + ".txt", "x"};
    QTest::newRow("a hundred attachments")
        << plainMessage(pecSender, "Tanti", many) << false << QStringList()
        << QStringLiteral("il messaggio ha più di %1 allegati").arg(PecMessage::maxAttachments);
    // "?" marks noise: only an absent result or an empty attachment list is required, not a
    // particular reason.
    QTest::newRow("no mail") << QByteArray("\x01\x02 niente") << false << QStringList()
                             << QStringLiteral("?");
}

void TestPecMessages::parsing()
{
    QFETCH(QByteArray, message);
    QFETCH(bool, certified);
    QFETCH(QStringList, attachments);
    QFETCH(QString, error);
    QString reason;
    const auto parsed = PecMessage::parse(message, &reason);
    // On error rows parsed may be empty, so the test returns before dereferencing it.
    if (!error.isEmpty()) {
        // GMime reads almost anything as a message; what it reads from noise holds nothing.
        if (error == QLatin1String("?"))
            QVERIFY(!parsed || parsed->attachments().isEmpty());
        else
            QCOMPARE(reason, error);
        return;
    }
    QVERIFY2(parsed, qPrintable(reason));
    QCOMPARE(parsed->certified(), certified);
    QCOMPARE(parsed->sender(), QString::fromLatin1(pecSender));
    QStringList names;
    for (const auto& a : parsed->attachments())
        names << a.name;
    QCOMPARE(names, attachments);
    // In both valid rows the PDF is the last attachment.
    QCOMPARE(parsed->attachments().last().data, pdf);
    // Delivery time and envelope kind come from the certified envelope; a plain message has none
    // to check.
    if (certified) {
        QCOMPARE(parsed->delivered(), QDateTime(QDate(2026, 3, 2), QTime(10, 12, 1)));
        QCOMPARE(parsed->envelopeKind(), QStringLiteral("posta-certificata"));
    }
}

void TestPecMessages::requestMessage()
{
    if (TestHome::onServer())
        QSKIP("the command runs on the installation's own database");
    TestHome home;
    QVERIFY(home.install());
    // The PDF's name tries to leave the request folder: it is filed inside under its own name.
    const QString file =
        write(home, QStringLiteral("richiesta.eml"), requestMail(QStringLiteral("../../fuori.pdf")));
    // --allega files the message's other attachments with the request, so two output lines are
    // expected.
    CliOutput o = load(home, {QStringLiteral("--allega"), file});
    QCOMPARE(o.code, int(Cli::Ok));
    const QStringList lines = o.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].startsWith(file + QLatin1Char('/') + key + QStringLiteral(".xml.p7m: indagine ") + key +
                                 QStringLiteral(" caricata; firmato da Ufficio Indagini il ")),
             qPrintable(lines[0]));
    QCOMPARE(lines[1], file + QStringLiteral(": allegati archiviati con l'indagine: fuori.pdf"));

    const QString folder = home.file(QStringLiteral("ALLEGATI/INDAGINE_") + key);
    // The "../../" part of the PDF name is dropped. The folder holds exactly the signed request
    // and fuori.pdf, in name order.
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
             QStringList({key + QStringLiteral(".xml.p7m"), QStringLiteral("fuori.pdf")}));
    QCOMPARE(readBytes(folder + QStringLiteral("/fuori.pdf")), pdf);
    QCOMPARE(readBytes(folder + QLatin1Char('/') + key + QStringLiteral(".xml.p7m")), m_signedRequest);
    QVERIFY(!QFileInfo::exists(home.file(QStringLiteral("fuori.pdf"))));

    auto db = home.open();
    // Reads the first row's receipt date and PEC sender, or an empty list when there are no rows.
    const auto envelope = [&] {
        Query q = db->query(QStringLiteral("SELECT INDAGINE_DATARIC, INDAGINE_PEC FROM A_DATIGENERALI"));
        return q.next() ? QStringList{q.date(QStringLiteral("INDAGINE_DATARIC")).date().toString(Qt::ISODate),
                                      q.text(QStringLiteral("INDAGINE_PEC"))}
                        : QStringList();
    };
    // The date and sender are filled from the certified envelope.
    QCOMPARE(envelope(), QStringList({QStringLiteral("2026-03-02"), QString::fromLatin1(pecSender)}));

    // What the clerk typed meanwhile stays: the envelope fills empty fields only; the
    // request is kept (no duplicate) and the message loads again without failing.
    QVERIFY(!db->exec(QStringLiteral("UPDATE A_DATIGENERALI SET INDAGINE_PEC=?, INDAGINE_DATARIC=?"),
                      {QStringLiteral("altro@pec.it"), QDateTime(QDate(2026, 3, 5), QTime(0, 0))}));
    // The repeat load keeps the stored request and leaves the edited fields as they were.
    o = load(home, {QStringLiteral("--non-allegare"), file});
    QCOMPARE(o.code, int(Cli::Ok));
    QVERIFY2(o.out.contains(QStringLiteral(" già registrata: mantenuta quella esistente")),
             qPrintable(o.out));
    QCOMPARE(envelope(), QStringList({QStringLiteral("2026-03-05"), QStringLiteral("altro@pec.it")}));
    QCOMPARE(rows(*db, QStringLiteral("SELECT CODICE_UNIVOCO FROM A_DATIGENERALI")).size(), 1);
}

void TestPecMessages::receiptMessage()
{
    if (TestHome::onServer())
        QSKIP("the command runs on the installation's own database");
    TestHome home;
    QVERIFY(home.install());
    // The request is loaded first, so the receipt has a request to close.
    QCOMPARE(load(home, {write(home, QStringLiteral("richiesta.eml"), requestMail())}).code, int(Cli::Ok));
    // The receipt arrives by certified mail too, signed; "load" and "receipts" both route it.
    const QByteArray receipt = certifiedMessage(
        "esiti@pec.agenziaentrate.it",
        plainMessage("esiti@pec.agenziaentrate.it", "Esito",
                     {{"ricevuta_00R4M20060000103.xml.p7m",
                       m_pki.sign(receiptBytes(), QStringLiteral("ufficio")), "application/pkcs7-mime"}}));
    const QString file = write(home, QStringLiteral("ricevuta.eml"), receipt);
    const CliOutput o = runCli(home.path(), {QStringLiteral("receipts"), file});
    QCOMPARE(o.code, int(Cli::Ok));
    QVERIFY2(o.out.startsWith(file +
                              QStringLiteral("/ricevuta_00R4M20060000103.xml.p7m: ricevuta caricata, "
                                             "indagini chiuse: ") +
                              key),
             qPrintable(o.out));
    // The run's output ends with a line of four counters.
    QVERIFY2(o.out.endsWith(QStringLiteral("TIE=1 TEP=1 TIC=1 TICPV=1\n")), qPrintable(o.out));
    auto db = home.open();
    // The receipt's diagnostic code OK is stored on the request.
    QCOMPARE(rows(*db, QStringLiteral("SELECT DIA_ESITO FROM A_DATIGENERALI")),
             QStringList{QStringLiteral("OK")});
}

void TestPecMessages::messageWithNothingUsable()
{
    if (TestHome::onServer())
        QSKIP("the command runs on the installation's own database");
    TestHome home;
    QVERIFY(home.install());
    // A delivery receipt of the provider: an envelope and nothing to load.
    const QString file =
        write(home, QStringLiteral("consegna.eml"),
              certifiedMessage(pecSender, plainMessage(pecSender, "Consegna", {{"nota.txt", "ciao"}})));
    // A certified message holding only a text file fails with one stdout line and a stderr note
    // naming the file.
    const CliOutput o = load(home, {file});
    QCOMPARE(o.code, int(Cli::Failed));
    QCOMPARE(o.out, file + QStringLiteral(": non contiene indagini né ricevute da caricare\n"));
    QVERIFY2(o.err.contains(QStringLiteral("Il messaggio : ") + file), qPrintable(o.err));
    auto db = home.open();
    QCOMPARE(rows(*db, QStringLiteral("SELECT CODICE_UNIVOCO FROM A_DATIGENERALI")), QStringList());
}

QTEST_GUILESS_MAIN(TestPecMessages)
#include "test_pec_messages.moc"
