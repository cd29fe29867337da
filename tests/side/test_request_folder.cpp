/*
 * Exercises the attachment folder of one request and the copy that fills it, plus the rebuild of
 * the server configuration. targetName cuts a document name so that it starts at the request code.
 * isSafeCode and usable() decide which codes may name a folder. attach creates the folder on first
 * use and overwrites an existing document. RequestFolder::attach and FileCommands::copy return an
 * empty string on success and a message otherwise, and every comparison here relies on that
 * convention.
 */
#include <QtTest>

#include "FileCommands.h"
#include "RequestFolder.h"
#include "ServerRegistration.h"

using namespace vespo;

class TestRequestFolder : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void targetName_data();
    void targetName();
    void safeCode_data();
    void safeCode();
    void firstAttachCreatesTheFolder();
    void failingCopyIsReported();
    void copyIsCompleteOnReturn();
    void rebuiltConfiguration();
};

// The rows put the code after a prefix, at the very start, nowhere, and after a single character.
// The expected name drops whatever precedes the code and keeps what follows it. A name without the
// code comes back unchanged.
void TestRequestFolder::targetName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    const QString code = QStringLiteral("12345678901-00R4M20060000103");
    QTest::newRow("prefix, code, suffix") << "postacert_" + code + ".xml" << code + ".xml";
    QTest::newRow("begins with the code") << code + "_RISPOSTA.xml" << code + "_RISPOSTA.xml";
    QTest::newRow("without the code") << "Documento.pdf"
                                      << "Documento.pdf";
    // Even a one-character prefix is removed, so the cut does not depend on the prefix being the
    // one in the first row.
    QTest::newRow("code after one character") << "x" + code << code;
}

void TestRequestFolder::targetName()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    // The code passed here must match the one built in the data rows; otherwise every row except
    // the one without the code would fail.
    QCOMPARE(RequestFolder::targetName(name, QStringLiteral("12345678901-00R4M20060000103")), expected);
}

// Dots inside a code are accepted. A parent reference, a backslash, a drive colon, a control
// character, an empty code and a 241-character code are each expected to be refused.
void TestRequestFolder::safeCode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("safe");
    QTest::newRow("ordinary") << "12345678901-00R4M20060000103" << true;
    QTest::newRow("dots inside") << "A..B" << true;
    QTest::newRow("parent") << "../x" << false;
    QTest::newRow("backslash") << "..\\x" << false;
    QTest::newRow("colon") << "C:x" << false;
    QTest::newRow("control") << QStringLiteral("A\nB") << false;
    QTest::newRow("empty") << "" << false;
    // 241 characters is refused, so any length limit lies at or below 240; these rows do not pin
    // it down further.
    QTest::newRow("too long") << QString(241, QLatin1Char('A')) << false;
}

void TestRequestFolder::safeCode()
{
    QFETCH(QString, code);
    QFETCH(bool, safe);
    QCOMPARE(RequestFolder::isSafeCode(code), safe);
    // usable() on a folder built with the same code must give the same verdict, so a well-formed
    // base path never makes an unsafe code usable.
    const FileCommands commands;
    QCOMPARE(RequestFolder(QStringLiteral("/tmp/ALLEGATI/"), code, commands).usable(), safe);
}

void TestRequestFolder::firstAttachCreatesTheFolder()
{
    QTemporaryDir dir;
    const FileCommands commands;
    QFile source(dir.filePath(QStringLiteral("PEC-ABC-1.xml")));
    QVERIFY(source.open(QIODevice::WriteOnly));
    source.write("uno");
    source.close();
    const RequestFolder folder(dir.filePath(QStringLiteral("ALLEGATI")) + QLatin1Char('/'),
                               QStringLiteral("ABC-1"), commands);
    // Constructing the folder creates nothing on disk; the folder appears only with the first
    // attach.
    QVERIFY(!QFileInfo::exists(folder.path()));
    QCOMPARE(folder.attach(source.fileName()), QString());
    // PEC-ABC-1.xml is stored as ABC-1.xml, cut the same way targetName cuts names.
    QCOMPARE(folder.documents(), QStringList{QStringLiteral("ABC-1.xml")});
    // Attaching again replaces the document.
    QVERIFY(source.open(QIODevice::WriteOnly));
    source.write("due");
    source.close();
    QCOMPARE(folder.attach(source.fileName()), QString());
    // path() already ends with a separator, since the document name is appended to it directly.
    QFile copy(folder.path() + QStringLiteral("ABC-1.xml"));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), QByteArray("due"));
}

void TestRequestFolder::failingCopyIsReported()
{
    QTemporaryDir dir;
    const FileCommands commands;
    const RequestFolder folder(dir.filePath(QStringLiteral("ALLEGATI")) + QLatin1Char('/'),
                               QStringLiteral("ABC-1"), commands);
    // A source that does not exist fails with the read-error message, even before the folder has
    // ever been created.
    QVERIFY(folder.attach(dir.filePath(QStringLiteral("manca.xml")))
                .startsWith(QLatin1String("impossibile leggere il file")));
    // An empty base path must also produce a non-empty message.
    QVERIFY(!RequestFolder(QString(), QStringLiteral("ABC-1"), commands)
                 .attach(dir.filePath(QStringLiteral("x")))
                 .isEmpty());
}

void TestRequestFolder::copyIsCompleteOnReturn()
{
    // Larger than one read of the copy, over an older shorter target: when copy()
    // returns, the whole new content is in place and nothing half-written is left.
    QTemporaryDir dir;
    QByteArray content;
    // The content grows until it passes (3 << 20) + 123 = 3145851 bytes, so it ends 123 bytes or
    // more past a whole 3 MiB and the last read is a partial one.
    for (int i = 0; content.size() < (3 << 20) + 123; ++i)
        content += QByteArray::number(i) + ';';
    QFile source(dir.filePath(QStringLiteral("grande.pdf")));
    QVERIFY(source.open(QIODevice::WriteOnly));
    QCOMPARE(source.write(content), content.size());
    source.close();
    QFile target(dir.filePath(QStringLiteral("copia.pdf")));
    QVERIFY(target.open(QIODevice::WriteOnly));
    // A 7-byte existing target checks that copy() replaces a file that is already there.
    target.write("vecchia");
    target.close();

    const FileCommands commands;
    QCOMPARE(commands.copy(source.fileName(), target.fileName()), QString());
    QVERIFY(target.open(QIODevice::ReadOnly));
    QCOMPARE(target.size(), content.size());
    QVERIFY(target.readAll() == content);
    // Hidden files are listed too, so any temporary file left beside the two would show up here.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList({QStringLiteral("copia.pdf"), QStringLiteral("grande.pdf")}));
}

void TestRequestFolder::rebuiltConfiguration()
{
    // The base holds the full key list in its order, including a quoted rfq line; the current text
    // has only rfq and Server_Conn.
    const QString base = QStringLiteral(
        "[connessione]\n[opzioni]\n\"rfq=VESPO00000000\"\ndebug=0\nServer_Utente=\n"
        "Server_Password=\nServer_Nome=\nPC=\nServer_Radice_Condivisioni=/mnt\nServer_Conn=\n");
    const QString current =
        QStringLiteral("[connessione]\n[opzioni]\nrfq=VESPO00000X00\nServer_Conn=DRIVER=x;PWD=y\n");
    // The output follows the base order. Current values win where present, and the three arguments
    // fill Server_Nome, Server_Utente and Server_Password. Other keys keep the base value.
    // Server_Conn's value contains further '=' characters and must survive whole.
    QCOMPARE(ServerRegistration::rebuild(base, current, QStringLiteral("SRV"), QStringLiteral("sa"),
                                         QStringLiteral("zq")),
             QStringList({"[connessione]", "[opzioni]", "rfq=VESPO00000X00", "debug=0", "Server_Utente=sa",
                          "Server_Password=zq", "Server_Nome=SRV", "PC=", "Server_Radice_Condivisioni=/mnt",
                          "Server_Conn=DRIVER=x;PWD=y"}));
}

// Runs the slots without a GUI application object.
QTEST_GUILESS_MAIN(TestRequestFolder)
#include "test_request_folder.moc"
