/*
 * Tests SignedFile and the command-line load and receipts commands on signed copies of one sample
 * request, built at run time with TestSigning. initTestCase makes two authorities, two signers and
 * two trust folders under m_pki, and every later test reuses them, so it must run first. opening
 * signs the request in several forms, then checks detection, the extracted content, the signer
 * order and times, and the verdict that describe() gives for the trust folder passed in.
 * headlessLoad and signedReceipt each run the CLI on a fresh TestHome and check the exit code, the
 * printed line, the database rows and the stored attachment.
 */
#include <QtTest>

#include "CliRun.h"
#include "SignedFile.h"
#include "TestHome.h"
#include "TestSigning.h"

using namespace vespo;
using namespace vespo::test;

namespace {

// key is the file-name stem of the sample request and the code that the printed lines and
// attachment folder use; the receipt in signedReceipt carries its two hyphen-separated parts as
// operator and request identifier.
const QString key = QStringLiteral("12345678901-00R4M20060000103");

// Every test signs these same bytes, so content checks compare byte for byte against this read.
QByteArray requestBytes()
{
    return readBytes(QStringLiteral(REQUESTS_DIR "/12345678901-00R4M20060000103.xml"));
}

} // namespace

class TestSignedFiles : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase();
    void opening_data();
    void opening();
    void headlessLoad_data();
    void headlessLoad();
    void signedReceipt();

  private:
    // Holds the keys, certificates and folders made in initTestCase, shared by all tests, and
    // lastError when signing fails.
    TestSigning m_pki;
};

void TestSignedFiles::initTestCase()
{
    // makeAuthority and makeSigner report failure as a non-empty message, so comparing with an
    // empty QString asserts success and prints the reason; "ca" issues both signers and "altra"
    // issues none.
    QCOMPARE(m_pki.makeAuthority(QStringLiteral("ca"), QStringLiteral("Autorita di prova")), QString());
    QCOMPARE(m_pki.makeAuthority(QStringLiteral("altra"), QStringLiteral("Altra autorita")), QString());
    QCOMPARE(m_pki.makeSigner(QStringLiteral("mario"), QStringLiteral("Mario Rossi"), QStringLiteral("ca")),
             QString());
    QCOMPARE(m_pki.makeSigner(QStringLiteral("ufficio"), QStringLiteral("Ufficio Protocollo"),
                              QStringLiteral("ca")),
             QString());
    // The trusted folders: the authority that issued the signers, and an unrelated one.
    QVERIFY(writeBytes(m_pki.path(QStringLiteral("fidati/ca.pem")),
                       readBytes(m_pki.path(QStringLiteral("ca.pem")))));
    // fidati holds only the issuing authority and estranei only the unrelated one; no folder named
    // manca is ever created.
    QVERIFY(writeBytes(m_pki.path(QStringLiteral("estranei/altra.pem")),
                       readBytes(m_pki.path(QStringLiteral("altra.pem")))));
}

void TestSignedFiles::opening_data()
{
    // form picks how opening builds the bytes: plain DER, PEM, DER turned into Base64 text, DER
    // signed again by ufficio, or DER with one content byte altered.
    QTest::addColumn<QString>("form"); // DER, PEM, BASE64, TWICE, TAMPERED
    QTest::addColumn<QString>("trusted");
    QTest::addColumn<bool>("intact");
    QTest::addColumn<QStringList>("signers");
    // verdict is a fragment that describe() must contain, not its whole text.
    QTest::addColumn<QString>("verdict"); // in describe()
    const QStringList mario{QStringLiteral("Mario Rossi")};
    const QString notConfigured = QStringLiteral(
        "(firma integra, firmatario NON verificato: cartella dei certificati fidati non configurata)");
    // An empty trusted column makes opening pass an empty folder path, which gives the
    // not-configured verdict even for an intact signature.
    QTest::newRow("DER") << "DER" << QString() << true << mario << notConfigured;
    QTest::newRow("PEM") << "PEM" << QString() << true << mario << notConfigured;
    QTest::newRow("Base64") << "BASE64" << QString() << true << mario << notConfigured;
    // The outer signer is listed first: ufficio wraps mario's envelope, so the names read Ufficio
    // Protocollo then Mario Rossi.
    QTest::newRow("signed twice") << "TWICE" << QString() << true
                                  << QStringList{QStringLiteral("Ufficio Protocollo"),
                                                 QStringLiteral("Mario Rossi")}
                                  << notConfigured;
    QTest::newRow("trusted") << "TWICE"
                             << "fidati" << true
                             << QStringList{QStringLiteral("Ufficio Protocollo"),
                                            QStringLiteral("Mario Rossi")}
                             << QStringLiteral("(firma integra, firmatario verificato)");
    QTest::newRow("unrelated authority")
        << "DER"
        << "estranei" << true << mario
        << QStringLiteral("firmatario NON verificato: certificato del firmatario "
                          "non riconosciuto");
    // A folder that does not exist gives its own verdict, distinct from the unconfigured one.
    QTest::newRow("folder missing") << "DER"
                                    << "manca" << true << mario
                                    << QStringLiteral("NON verificato: la cartella dei certificati fidati");
    QTest::newRow("tampered") << "TAMPERED" << QString() << false << QStringList() << QString();
}

void TestSignedFiles::opening()
{
    QFETCH(QString, form);
    QFETCH(QString, trusted);
    QFETCH(bool, intact);
    QFETCH(QStringList, signers);
    QFETCH(QString, verdict);

    const QByteArray content = requestBytes();
    QByteArray bytes =
        m_pki.sign(content, QStringLiteral("mario"), form == QLatin1String("PEM") ? "PEM" : "DER");
    QVERIFY2(!bytes.isEmpty(), qPrintable(m_pki.lastError));
    if (form == QLatin1String("BASE64"))
        bytes = bytes.toBase64();
    if (form == QLatin1String("TWICE"))
        bytes = m_pki.sign(bytes, QStringLiteral("ufficio"));
    if (form == QLatin1String("TAMPERED")) {
        const qsizetype at = bytes.indexOf("<IMPORTO>100.01");
        QVERIFY(at > 0);
        // "<IMPORTO>" is nine characters long, so at + 9 is the first digit of the amount: 100.01
        // becomes 900.01 inside the signed content, and the envelope still parses while the
        // content no longer matches the signature.
        bytes[at + 9] = '9';
    }
    // Detection from the bytes alone is not required for Base64 text; a .p7m extension is enough
    // for every form, and the unsigned request is never taken as signed.
    QVERIFY(SignedFile::looksSigned(QStringLiteral("x.xml"), bytes) || form == QLatin1String("BASE64"));
    QVERIFY(SignedFile::looksSigned(QStringLiteral("x.xml.p7m"), bytes));
    QVERIFY(!SignedFile::looksSigned(QStringLiteral("x.xml"), content));

    const SignedFile::Result r = SignedFile::open(bytes, trusted.isEmpty() ? QString() : m_pki.path(trusted));
    QCOMPARE(r.intact, intact);
    if (!intact) {
        QVERIFY2(r.error.startsWith(QStringLiteral("la firma non corrisponde al contenuto")),
                 qPrintable(r.error));
        QVERIFY(r.content.isEmpty());
        return;
    }
    // The extracted content must equal the original request exactly, whatever the outer form.
    QCOMPARE(r.content, content);
    QStringList names;
    for (const auto& signer : r.signers) {
        names << signer.name;
        // openssl puts the signing time in; it is the time of this run, give or take.
        QVERIFY(signer.time.isValid());
        // The signing time must fall within a day of now, in either direction.
        QVERIFY(qAbs(signer.time.secsTo(QDateTime::currentDateTimeUtc())) < 24 * 3600);
    }
    QCOMPARE(names, signers);
    const QString text = r.describe();
    // describe() starts with the first listed signer, which is the outer one for twice-signed
    // files.
    QVERIFY2(text.startsWith(QStringLiteral("firmato da ") + signers.first() + QStringLiteral(" il ")),
             qPrintable(text));
    QVERIFY2(text.contains(verdict), qPrintable(text));
}

void TestSignedFiles::headlessLoad_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("line"); // what the line says after the path
    QTest::addColumn<int>("requests");
    QTest::newRow("signed") << "DER" << int(Cli::Ok)
                            << QStringLiteral(": indagine %1 caricata; firmato da Mario Rossi il ").arg(key)
                            << 1;
    QTest::newRow("tampered") << "TAMPERED" << int(Cli::Failed)
                              << QStringLiteral(": non caricato: la firma non corrisponde al contenuto") << 0;
}

void TestSignedFiles::headlessLoad()
{
    QFETCH(QString, form);
    QFETCH(int, code);
    QFETCH(QString, line);
    QFETCH(int, requests);
    // The command writes to the installation's own database when run on the server, so the checks
    // against this TestHome database would not hold.
    if (TestHome::onServer())
        QSKIP("the command runs on the installation's own database");
    TestHome home;
    QVERIFY(home.install());
    QByteArray bytes = m_pki.sign(requestBytes(), QStringLiteral("mario"));
    if (form == QLatin1String("TAMPERED"))
        bytes[bytes.indexOf("<IMPORTO>100.01") + 9] = '9';
    const QString file = home.file(key + QStringLiteral(".xml.p7m"));
    QVERIFY(writeBytes(file, bytes));

    // --allega makes load attach the file; the printed line starts with the file path.
    const CliOutput o = runCli(home.path(), {QStringLiteral("load"), QStringLiteral("--allega"), file});
    QCOMPARE(o.code, code);
    QVERIFY2(o.out.startsWith(file + line), qPrintable(o.out));
    auto db = home.open();
    // This sample gives one request row and two operation rows when loaded; a rejected file leaves
    // both tables empty.
    QCOMPARE(rows(*db, QStringLiteral("SELECT CODICE_UNIVOCO FROM A_DATIGENERALI")).size(), requests);
    QCOMPARE(rows(*db, QStringLiteral("SELECT CODICE_UNIVOCO FROM A_OPERAZIONI")).size(), requests ? 2 : 0);
    // The signed file is what is attached, as it came.
    const QString attached = home.file(QStringLiteral("ALLEGATI/INDAGINE_") + key + QLatin1Char('/') + key +
                                       QStringLiteral(".xml.p7m"));
    // The attachment is stored under ALLEGATI/INDAGINE_<key>/ with its .xml.p7m name and the
    // signed bytes unchanged, not the extracted XML.
    QCOMPARE(QFileInfo::exists(attached), requests > 0);
    if (requests)
        QCOMPARE(readBytes(attached), bytes);
}

void TestSignedFiles::signedReceipt()
{
    if (TestHome::onServer())
        QSKIP("the command runs on the installation's own database");
    TestHome home;
    QVERIFY(home.install());
    QVERIFY(writeBytes(home.file(QStringLiteral("indagine.xml.p7m")),
                       m_pki.sign(requestBytes(), QStringLiteral("mario"))));
    // The request must be loaded before the receipt, which closes it.
    QCOMPARE(
        runCli(home.path(), {QStringLiteral("load"), home.file(QStringLiteral("indagine.xml.p7m"))}).code,
        int(Cli::Ok));
    // The receipt's operator and request identifier are the two parts of key, so it matches the
    // loaded request.
    const QByteArray receipt =
        "<?xml version=\"1.0\"?>\r\n<RICEVUTA_DIAGNOSTICO>\r\n<CF_OPERATORE>12345678901"
        "</CF_OPERATORE><CODICE_DIAGNOSTICO>OK</CODICE_DIAGNOSTICO><IDENTIFICATIVO_RICHIESTA>"
        "00R4M20060000103</IDENTIFICATIVO_RICHIESTA></RICEVUTA_DIAGNOSTICO>\r\n";
    const QString file = home.file(QStringLiteral("ricevuta.xml.p7m"));
    // Signed by a different signer and in PEM, unlike the request.
    QVERIFY(writeBytes(file, m_pki.sign(receipt, QStringLiteral("ufficio"), QStringLiteral("PEM"))));
    const CliOutput o = runCli(home.path(), {QStringLiteral("receipts"), file});
    QCOMPARE(o.code, int(Cli::Ok));
    QVERIFY2(o.out.startsWith(file + QStringLiteral(": ricevuta caricata, indagini chiuse: ") + key +
                              QStringLiteral("; firmato da Ufficio Protocollo il ")),
             qPrintable(o.out));
    auto db = home.open();
    // DIA_ESITO takes the receipt's CODICE_DIAGNOSTICO.
    QCOMPARE(rows(*db, QStringLiteral("SELECT DIA_ESITO FROM A_DATIGENERALI")),
             QStringList{QStringLiteral("OK")});
}

QTEST_GUILESS_MAIN(TestSignedFiles)
#include "test_signed_files.moc"
