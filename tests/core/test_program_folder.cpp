/*
 * Tests how the program's home folder is chosen and how a build tree is recognised. choose gets
 * every candidate in one Sources struct and returns a single folder, while isBuildTree looks only
 * at the files on disk around the executable's folder.
 */
#include <QtTest>

#include "ProgramFolder.h"

using namespace vespo;

class TestProgramFolder : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void choose_data();
    void choose();
    void buildTree_data();
    void buildTree();
};

void TestProgramFolder::choose_data()
{
    QTest::addColumn<QString>("homeOption");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<bool>("buildTree");
    QTest::addColumn<QString>("folder");
    const QString given = QStringLiteral("/srv/vespo");
    const QString variable = QStringLiteral("/home/condivisa/vespo");
    // An explicit home option wins even when the environment variable is also set.
    QTest::newRow("given") << given << variable << true << given;
    // A relative option is resolved against the current directory and normalised, so
    // vespo/../prova becomes prova inside the current directory.
    QTest::newRow("given, relative") << "vespo/../prova" << QString() << false
                                     << QDir::current().filePath(QStringLiteral("prova"));
    QTest::newRow("environment") << QString() << variable << true << variable;
    // With neither option nor variable, a build tree makes the executable's folder the home;
    // otherwise the user data folder is used.
    QTest::newRow("build tree") << QString() << QString() << true << "/compilazione/app";
    QTest::newRow("installed") << QString() << QString() << false << "/home/mario/.local/share/vespo";
}

void TestProgramFolder::choose()
{
    QFETCH(QString, homeOption);
    QFETCH(QString, environment);
    QFETCH(bool, buildTree);
    QFETCH(QString, folder);
    ProgramFolder::Sources sources;
    sources.homeOption = homeOption;
    sources.environment = environment;
    sources.executableFolder = QStringLiteral("/compilazione/app");
    sources.buildTree = buildTree;
    sources.userData = QStringLiteral("/home/mario/.local/share/vespo");
    QCOMPARE(ProgramFolder::choose(sources), folder);
}

void TestProgramFolder::buildTree_data()
{
    // Files laid out under a temporary root; the executable's folder, relative to it.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("executableFolder");
    QTest::addColumn<bool>("buildTree");
    QTest::newRow("build/app") << QStringList{"build/CMakeCache.txt", "build/app/vespo"} << "build/app"
                               << true;
    QTest::newRow("cache beside") << QStringList{"build/CMakeCache.txt", "build/vespo"} << "build" << true;
    // The package's files installed beside a build tree change nothing: CMake's cache decides.
    QTest::newRow("installed") << QStringList{"usr/bin/vespo", "usr/share/vespo/configurazione_base.ini"}
                               << "usr/bin" << false;
    // CMakeCache.txt counts only in the executable's folder or its parent; two levels up is not
    // enough.
    QTest::newRow("two levels up") << QStringList{"build/CMakeCache.txt", "build/tests/core/x"}
                                   << "build/tests/core" << false;
}

void TestProgramFolder::buildTree()
{
    QFETCH(QStringList, files);
    QFETCH(QString, executableFolder);
    QFETCH(bool, buildTree);
    QTemporaryDir root;
    for (const QString& file : files) {
        // Creates each file's parent folders first. The files are left empty, since only their
        // presence matters.
        QVERIFY(QDir(root.path()).mkpath(QFileInfo(file).path()));
        QFile f(root.filePath(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QCOMPARE(ProgramFolder::isBuildTree(root.filePath(executableFolder)), buildTree);
}

QTEST_GUILESS_MAIN(TestProgramFolder)
#include "test_program_folder.moc"
