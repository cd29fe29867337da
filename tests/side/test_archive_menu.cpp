/*
 * Tests ArchiveMenu's create-backup and restore actions. ScriptedDialogs supplies the chosen file
 * names and answers and records each message and file-dialog title shown. init seeds two requests,
 * A-1 and A-2, and builds the menu over a bare frame with the fixed test date. restore takes a
 * callback, counted here, which must run only after a restore completes. cleanup destroys the menu
 * and frame before the database and home they use.
 */
#include <QtTest>

#include <QApplication>

#include "ArchiveBackup.h"
#include "ArchiveMenu.h"
#include "RunSettings.h"
#include "ScriptedDialogs.h"
#include "TestHome.h"

using namespace vespo;

class TestArchiveMenu : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void init();
    void cleanup();
    void createBackup();
    void restoreAsksAboutRefusedLines();
    void restoreOfAFileThatIsNotABackup();

  private:
    // Reads back the request codes, so each test can see which restore took effect.
    QStringList codes()
    {
        return test::rows(*m_db, QStringLiteral("SELECT CODICE_UNIVOCO FROM A_DATIGENERALI"));
    }

    std::unique_ptr<test::TestHome> m_home;
    std::unique_ptr<Database> m_db;
    // m_settings and m_dialogs are members of the one test object, so they live across test
    // functions.
    RunSettings m_settings;
    test::ScriptedDialogs m_dialogs;
    std::unique_ptr<QWidget> m_frame;
    std::unique_ptr<ArchiveMenu> m_menu;
};

void TestArchiveMenu::init()
{
    VESPO_REQUIRE_BACKEND();
    m_home = std::make_unique<test::TestHome>();
    QVERIFY(m_home->install());
    m_db = m_home->open();
    QVERIFY(m_db);
    for (const char* code : {"A-1", "A-2"})
        QVERIFY(!m_db->exec(QStringLiteral("INSERT INTO A_DATIGENERALI (CODICE_UNIVOCO) VALUES (?)"),
                            {QString::fromLatin1(code)}));
    m_settings.home = m_home->path();
    // Clears the queued answers and records left over from the previous test.
    m_dialogs = {};
    m_frame = std::make_unique<QWidget>();
    m_menu = std::make_unique<ArchiveMenu>(m_frame.get(), m_settings, *m_db, m_dialogs,
                                           [] { return test::TestHome::today(); });
}

void TestArchiveMenu::cleanup()
{
    m_menu.reset();
    m_frame.reset();
    m_db.reset();
    m_home.reset();
}

void TestArchiveMenu::createBackup()
{
    m_menu->createBackup(); // cancelled: nothing written, nothing shown
    QVERIFY(m_dialogs.shown.isEmpty());
    m_dialogs.answerFile(m_home->file("copia"));
    m_menu->createBackup();
    // Both calls opened the file dialog, the cancelled one too.
    QCOMPARE(m_dialogs.fileDialogTitles, QStringList(2, QStringLiteral("CREA ARCHIVIO DI BACKUP")));
    QCOMPARE(m_dialogs.texts(), QStringList{"Creazione file di BackUP terminata"});
    // The ".V2D" extension is added to the chosen name.
    QVERIFY(QFile::exists(m_home->file("copia.V2D")));

    // A folder cannot be replaced by the file: the failure is said, not silent.
    QDir(m_home->path()).mkdir(QStringLiteral("cartella.V2D"));
    m_dialogs.answerFile(m_home->file("cartella.V2D"));
    m_menu->createBackup();
    QCOMPARE(m_dialogs.last().icon, Icon::Critical);
    QVERIFY(m_dialogs.last().text.startsWith(QStringLiteral("Creazione file di BackUP non riuscita")));
}

void TestArchiveMenu::restoreAsksAboutRefusedLines()
{
    m_dialogs.answerFile(m_home->file("copia.V2D"));
    m_menu->createBackup();
    QFile file(m_home->file("copia.V2D"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray content = file.readAll();
    file.close();
    content.insert(content.indexOf("\r\n"), "\xa6"
                                            "IN PIU"); // A-1 gets a value too many
    m_home->writeFile(QStringLiteral("errato.V2D"), content);
    // Removing A-2 makes each outcome visible: a declined restore keeps only A-1, while an
    // accepted one loads A-2 and drops the refused A-1 line.
    QVERIFY(!m_db->exec(QStringLiteral("DELETE FROM A_DATIGENERALI WHERE CODICE_UNIVOCO = 'A-2'")));

    int rebuilt = 0;
    m_dialogs.shown.clear();
    m_dialogs.answerFile(m_home->file("errato.V2D"));
    // No is also the default button, checked below.
    m_dialogs.answer(Answer::No);
    m_menu->restore([&] { ++rebuilt; });
    QCOMPARE(m_dialogs.shown.size(), 1);
    QVERIFY(m_dialogs.last().question);
    QCOMPARE(m_dialogs.last().defaultButton, Answer::No);
    QCOMPARE(m_dialogs.last().title, QStringLiteral("Ripristino archivi di BackUp VespoV2"));
    QVERIFY(m_dialogs.last().text.startsWith(
        QStringLiteral("1 righe del file non possono essere ripristinate.")));
    QCOMPARE(codes(), QStringList{"A-1"});
    QCOMPARE(rebuilt, 0);

    m_dialogs.answerFile(m_home->file("errato.V2D"));
    m_dialogs.answer(Answer::Yes);
    m_menu->restore([&] { ++rebuilt; });
    QCOMPARE(m_dialogs.last().text, QStringLiteral("Ripristino terminato."));
    QCOMPARE(m_dialogs.last().title, QStringLiteral("Ripristino archivi di BackUp VespoV2"));
    QCOMPARE(codes(), QStringList{"A-2"});
    // The rebuild callback runs once, only for the completed restore.
    QCOMPARE(rebuilt, 1);
    QVERIFY(QFile::exists(m_home->file(ArchiveBackup::safetyName(test::TestHome::today()))));
    QCOMPARE(m_dialogs.fileDialogTitles.last(), QStringLiteral("RIPRISTINA ARCHIVIO DI BACKUP VESPOV2"));
}

void TestArchiveMenu::restoreOfAFileThatIsNotABackup()
{
    m_home->writeFile(QStringLiteral("altro.V2D"), "non un backup\r\n");
    m_dialogs.answerFile(m_home->file("altro.V2D"));
    int rebuilt = 0;
    m_menu->restore([&] { ++rebuilt; });
    QCOMPARE(m_dialogs.texts(),
             QStringList{QStringLiteral(
                 "Il file indicato non è un file di backUp di VESPO V2. Operazione annullata")});
    QCOMPARE(codes(), (QStringList{"A-1", "A-2"}));
    // A file that is no backup shows one message and triggers no rebuild.
    QCOMPARE(rebuilt, 0);
    // No file is queued this time, so the dialog returns none and nothing more is shown.
    m_menu->restore([&] { ++rebuilt; }); // cancelled
    QCOMPARE(m_dialogs.shown.size(), 1);
}

QTEST_MAIN(TestArchiveMenu)
#include "test_archive_menu.moc"
