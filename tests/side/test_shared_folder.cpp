/*
 * Checks SharedDataFolder, which writes the run settings as scrambled lines into the FSYSCOM.DLL
 * hand-off file and copies an old BRENVALE tree into the public folder. scramble and unscramble
 * take a line index, and reading a line needs the same index it was written with. prepare returns
 * an empty string on success and an error message otherwise.
 */
#include <QtTest>

#include "SharedDataFolder.h"

using namespace vespo;

class TestSharedFolder : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void linesRoundTrip_data();
    void linesRoundTrip();
    void handOffFileBesideTheProgramWithoutPublic();
    void oldFolderIsCopied();
    void lineEndInsideAShiftedLineIsRefused();
};

// The rows include characters outside ASCII and an empty line; for each index the round trip must
// give back the exact text.
void TestSharedFolder::linesRoundTrip_data()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("connection") << "Driver=SQLite3;Database=/opt/vespo/DataBase/VESPOV2.sqlite";
    QTest::newRow("mode") << "1";
    QTest::newRow("accents") << "C:\\Società\\àèé€";
    QTest::newRow("empty") << "";
}

void TestSharedFolder::linesRoundTrip()
{
    QFETCH(QString, line);
    for (int i = 0; i < 4; ++i) {
        const QByteArray scrambled = SharedDataFolder::scramble(line, i);
        QCOMPARE(SharedDataFolder::unscramble(scrambled, i), line);
        // An empty line may scramble to empty bytes, so only non-empty lines must come out
        // changed.
        if (!line.isEmpty())
            QVERIFY(scrambled != line.toLatin1());
    }
}

void TestSharedFolder::handOffFileBesideTheProgramWithoutPublic()
{
    QTemporaryDir home;
    RunSettings settings;
    settings.home = home.path();
    settings.connectionString = QStringLiteral("dsn=VESPOV2; UID=sa; PWD=zq");
    settings.config.rfq7 = QStringLiteral("0");
    settings.attachmentsFolder = QStringLiteral("/mnt/srv/V2ALLEGATI/");
    // With both folder paths empty, prepare writes the hand-off file into settings.home.
    SharedDataFolder shared{QString(), QString()};
    QCOMPARE(shared.prepare(settings), QString());
    QFile file(home.filePath(QStringLiteral("FSYSCOM.DLL")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Group and others must have no read permission, since the first line holds a connection
    // string with a password.
    QCOMPARE(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
             QFileDevice::Permissions());
    // Each line ends with one extra byte before the line feed, which chopped(1) removes. Line n
    // uses index n, and the third line holds the home path rather than a field set above.
    const QList<QByteArray> lines = file.readAll().split('\n');
    QCOMPARE(SharedDataFolder::unscramble(lines[0].chopped(1), 0), settings.connectionString);
    QCOMPARE(SharedDataFolder::unscramble(lines[1].chopped(1), 1), QString("0"));
    QCOMPARE(SharedDataFolder::unscramble(lines[2].chopped(1), 2), home.path());
    QCOMPARE(SharedDataFolder::unscramble(lines[3].chopped(1), 3), settings.attachmentsFolder);
}

// The old tree under the program-data path is copied with its subfolders into the public path. The
// hand-off file then lands in BRENVALE/VESPOV2 under the public path.
void TestSharedFolder::oldFolderIsCopied()
{
    QTemporaryDir pub, programData, home;
    QDir(programData.path()).mkpath(QStringLiteral("BRENVALE/sub"));
    QFile old(programData.filePath(QStringLiteral("BRENVALE/sub/old.txt")));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("x");
    old.close();
    RunSettings settings;
    settings.home = home.path();
    SharedDataFolder shared(pub.path(), programData.path());
    QCOMPARE(shared.prepare(settings), QString());
    QVERIFY(QFile::exists(pub.filePath(QStringLiteral("BRENVALE/sub/old.txt"))));
    QVERIFY(QFile::exists(pub.filePath(QStringLiteral("BRENVALE/VESPOV2/FSYSCOM.DLL"))));
}

void TestSharedFolder::lineEndInsideAShiftedLineIsRefused()
{
    // "ÿ" (255) at position 8 of the first line shifts by 8 + 3 to 266, that is 10: a line feed.
    QTemporaryDir home;
    RunSettings settings;
    settings.home = home.path();
    settings.connectionString = QStringLiteral("abcdefg") + QChar(0xFF);
    SharedDataFolder shared{QString(), QString()};
    QVERIFY(shared.prepare(settings).startsWith(QLatin1String("Err FAI: la riga 1")));
    QVERIFY(!QFile::exists(home.filePath(QStringLiteral("FSYSCOM.DLL"))));
}

QTEST_GUILESS_MAIN(TestSharedFolder)
#include "test_shared_folder.moc"
