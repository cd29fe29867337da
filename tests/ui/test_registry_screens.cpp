/*
 * Tests the registry cross-check screens: FEsitoTarsel showing check results, FExtra detecting and
 * storing the sibling installation's configuration, and the workspace button Cmd_ckTarsel that
 * runs the check. initTestCase builds, once for the whole run, an SQLite registry exposed as ODBC
 * data source TARSEL through an odbc.ini named by ODBCINI. Each test then installs a fresh home
 * and runs Startup. sibling lays out a program folder VESPOV2 beside a sibling folder with
 * optional ini files, so FExtra can search next to the program. The workspace tests plug a
 * showScreen hook into the registry check to see which screen it would show and read its fields.
 */
#include <QtTest>

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "FEsitoTarsel.h"
#include "FExtra.h"
#include "FMDI.h"
#include "FMain.h"
#include "GridView.h"
#include "RegistryCheckCommand.h"
#include "ScriptedDialogs.h"
#include "SettingsStore.h"
#include "Startup.h"
#include "TestHome.h"

using namespace vespo;

namespace {

// Reads a field whatever its widget kind: a QLineEdit's text, otherwise the text of the QLabel.
QString text(QWidget* w)
{
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text();
    return qobject_cast<QLabel*>(w)->text();
}

void click(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton);
}

// Creates any missing parent folders first. QVERIFY in a void helper returns only from the helper,
// so a failure here is recorded but the calling test carries on.
void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// Where PNGs of the screens go when VESPO_SCREENSHOTS names a folder.
void picture(QWidget& w, const QString& name)
{
    const QString folder = qEnvironmentVariable("VESPO_SCREENSHOTS");
    // Saving is best effort, since the result of save isn't checked.
    if (!folder.isEmpty())
        w.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace

// The registry cross-check's screens: the results FEsitoTarsel, the sibling's
// configuration FExtra, and the workspace button that runs the check.
class TestRegistryScreens : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void results();
    void configurationDetected_data();
    void configurationDetected();
    void configurationRefused();
    void configurationStored();
    void workspaceCheck();
    void notConfigured();

  private:
    // A program folder ".../VESPOV2" with a sibling beside it.
    QString sibling(const QString& name, const QByteArray& tarselIni, const QByteArray& siblingIni = {});
    std::unique_ptr<FMDI> frame();

    // Kept for the whole run, because ODBCINI and the odbc.ini inside it point here.
    QTemporaryDir m_odbc; // the registry's SQLite file and the data source TARSEL
    // It lasts for the whole run, so a sibling name used again writes into the same prova-<name>
    // folder.
    QTemporaryDir m_folders;
    std::unique_ptr<test::TestHome> m_home;
    test::ScriptedDialogs m_dialogs;
    std::unique_ptr<Startup> m_startup;
    RunSettings m_settings;
};

void TestRegistryScreens::initTestCase()
{
    // The sibling's client/server data source, on an SQLite file.
    const QString registry = m_odbc.filePath(QStringLiteral("tarsel.sqlite"));
    // The DSN TARSEL points at the SQLite file through the SQLite3 ODBC driver, and setting
    // ODBCINI makes the ODBC layer read this file.
    writeFile(m_odbc.filePath(QStringLiteral("odbc.ini")),
              "[TARSEL]\nDriver=SQLite3\nDatabase=" + registry.toUtf8() + "\n");
    qputenv("ODBCINI", m_odbc.filePath(QStringLiteral("odbc.ini")).toUtf8());
    DbError error;
    auto db = Database::openSqlite(registry, &error);
    QVERIFY(db);
    // One registry row; workspaceCheck gives its CF value to one request's subject and not to the
    // other's.
    QVERIFY(!db->exec(QStringLiteral("CREATE TABLE CANA (ACF TEXT, ocod TEXT)")));
    QVERIFY(!db->exec(QStringLiteral("INSERT INTO CANA (ACF, ocod) VALUES (?, ?)"),
                      {QStringLiteral("RSSMRA80A01H501U"), QStringLiteral("01234567890")}));
}

void TestRegistryScreens::init()
{
    m_home = std::make_unique<test::TestHome>();
    QVERIFY(m_home->install());
    m_dialogs = test::ScriptedDialogs();
    m_startup = std::make_unique<Startup>(m_home->path(), m_dialogs, test::TestHome::today());
    QVERIFY(m_startup->run());
    m_settings = m_startup->settings();
    // Server user and password that configurationStored expects to find in the stored connection
    // string.
    m_settings.config.serverUser = QStringLiteral("sa");
    m_settings.config.serverPassword = QStringLiteral("zq");
    m_dialogs.shown.clear();
}

void TestRegistryScreens::cleanup()
{
    m_startup.reset();
    m_home.reset();
}

QString TestRegistryScreens::sibling(const QString& name, const QByteArray& tarselIni,
                                     const QByteArray& siblingIni)
{
    // Layout: prova-<name>/VESPOV2/vespo.txt as the program folder, plus prova-<name>/<name>/
    // holding configurazione_tarsel.ini and configurazione.ini when given. Each ini gets an
    // [opzioni] header.
    const QString base = m_folders.filePath(QStringLiteral("prova-") + name);
    writeFile(base + QStringLiteral("/VESPOV2/vespo.txt"), "x");
    if (!tarselIni.isEmpty())
        writeFile(base + QLatin1Char('/') + name + QStringLiteral("/configurazione_tarsel.ini"),
                  "[opzioni]\n" + tarselIni);
    if (!siblingIni.isEmpty())
        writeFile(base + QLatin1Char('/') + name + QStringLiteral("/configurazione.ini"),
                  "[opzioni]\n" + siblingIni);
    // The returned path is the program folder, the value tests put in m_settings.home.
    return base + QStringLiteral("/VESPOV2");
}

void TestRegistryScreens::results()
{
    RegistryCheck::Result result;
    result.total = 5;
    result.found = 2;
    result.notFound = 3;
    result.withoutCodes = 1;
    bool marks = false;
    QStringList ran;
    // The actions, in order: whether marks are active, then the merge creation and the single
    // creation, each recorded into ran.
    const FEsitoTarsel::Actions actions{[&] { return marks; }, [&] { ran << QStringLiteral("merge"); },
                                        [&] { ran << QStringLiteral("single"); }};
    using F = FEsitoTarsel::Field;
    {
        FEsitoTarsel screen(result, m_dialogs, actions);
        screen.show();
        picture(screen, QStringLiteral("FEsitoTarsel"));
        QCOMPARE(screen.windowTitle(), QStringLiteral("Esito Controllo Anagrafiche Tarsel"));
        QCOMPARE((QStringList{text(screen.field(F::Total)), text(screen.field(F::Found)),
                              text(screen.field(F::NotFound)), text(screen.field(F::WithoutCodes))}),
                 (QStringList{"5", "2", "3", "1"}));
        QCOMPARE(screen.findChild<QWidget*>(QStringLiteral("tNonTrovati")), screen.field(F::NotFound));
        // Marks not active: nothing to create, the screen stays.
        click(screen.field(F::Create));
        // Without marks, FEsitoTarsel only says why and runs no action.
        QCOMPARE(
            m_dialogs.last().text,
            QStringLiteral("Non sono state trovare risposte negative da creare (nessun bollino rosso)."));
        QCOMPARE(m_dialogs.last().title, QStringLiteral("Comando Annullato"));
        marks = true;
        // Cancel at the merge question stops everything: no action runs and the screen stays
        // visible.
        m_dialogs.answer(Answer::Cancel);
        click(screen.field(F::Create));
        QCOMPARE(m_dialogs.last().title, QStringLiteral(" Richiesta conferma"));
        QVERIFY(m_dialogs.last().text.startsWith(QStringLiteral(
            "Vuoi ACCORPARE le risposte NEGATIVE per tutte le indagini con il bollino rosso?")));
        QVERIFY(ran.isEmpty());
        QVERIFY(screen.isVisible());
        // Yes runs the merge and accepts the dialog.
        m_dialogs.answer(Answer::Yes);
        click(screen.field(F::Create));
        QCOMPARE(ran, QStringList{"merge"});
        QCOMPARE(screen.result(), int(QDialog::Accepted));
    }
    FEsitoTarsel screen(result, m_dialogs, actions);
    screen.show();
    // No to the merge question runs the single action instead and closes the screen.
    m_dialogs.answer(Answer::No);
    click(screen.field(F::CreatePicture)); // the picture beside the button does the same
    QCOMPARE(ran, (QStringList{"merge", "single"}));
    QVERIFY(!screen.isVisible());
}

void TestRegistryScreens::configurationDetected_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("tarselIni");
    QTest::addColumn<QByteArray>("siblingIni");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("database");
    // TipoDb=M gives the single-user Jet MDB file. With no TipoDb in configurazione_tarsel.ini,
    // the type is read from configurazione.ini. For OMNELV3 the sibling file's S wins over the
    // tarsel file's M. The ODBC text uses the folder's name.
    QTest::newRow("Tarsel single-user")
        << "TARSEL" << QByteArray("Tarsel=T\nTipoDb=M\n") << QByteArray() << "Monoutente"
        << "Microsoft Jet 4.0 = TARSEL_97.MDB";
    QTest::newRow("Tarsel type from the second file")
        << "TARSEL" << QByteArray("Tarsel=T\n") << QByteArray("TipoDb=Server\n") << "Client / Server"
        << "Connessione odbc = TARSEL";
    QTest::newRow("Omnel") << "OMNELV3" << QByteArray("Tarsel=O\nTipoDb=M\n") << QByteArray("TipoDb=S\n")
                           << "Client / Server"
                           << "Connessione odbc = OMNELV3";
}

void TestRegistryScreens::configurationDetected()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, tarselIni);
    QFETCH(QByteArray, siblingIni);
    QFETCH(QString, type);
    QFETCH(QString, database);
    m_settings.home = sibling(name, tarselIni, siblingIni);
    FExtra screen(m_settings, *m_startup->database(), m_dialogs);
    screen.show();
    using F = FExtra::Field;
    QCOMPARE(screen.windowTitle(), QStringLiteral("Configurazione Vespo Extra (Funzioni Aggiuntive)"));
    // The folder shown is the program folder with VESPOV2 replaced by the sibling's name, compared
    // with forward slashes.
    QCOMPARE(QDir::fromNativeSeparators(text(screen.field(F::Folder))),
             QString(m_settings.home).replace(QStringLiteral("VESPOV2"), name));
    QCOMPARE(text(screen.field(F::InstallationType)), type);
    QCOMPARE(text(screen.field(F::DatabaseText)), database);
    QVERIFY(screen.field(F::Notice)->isVisible());
    // Detected at once, so the drive, folder and hint widgets for a manual search stay hidden.
    for (F hidden : {F::Drives, F::Folders, F::Hint})
        QVERIFY(!screen.field(hidden)->isVisible());
    if (name == QLatin1String("TARSEL") && type == QLatin1String("Monoutente"))
        picture(screen, QStringLiteral("FExtra"));
    QVERIFY(m_dialogs.shown.isEmpty());
}

void TestRegistryScreens::configurationRefused()
{
    using F = FExtra::Field;
    // No sibling beside the program: nothing found, confirming is refused.
    m_settings.home = sibling(QStringLiteral("ALTRO"), {});
    FExtra screen(m_settings, *m_startup->database(), m_dialogs);
    screen.show();
    QCOMPARE(text(screen.field(F::InstallationType)), QStringLiteral("Non trovata"));
    QCOMPARE(text(screen.field(F::DatabaseText)), QStringLiteral("Non trovato"));
    QVERIFY(!screen.field(F::Notice)->isVisible());
    // Confirming with nothing found shows an error and stores nothing.
    click(screen.field(F::Confirm));
    QCOMPARE(m_dialogs.last().text,
             QStringLiteral("La Directory di installazione di TARSEL non è stata trovata. "
                            "Impossibile registrare la configurazione."));
    QCOMPARE(m_dialogs.last().title, QStringLiteral("Errore"));

    // A folder without the sibling's configuration file.
    click(screen.field(F::Browse));
    QVERIFY(screen.field(F::Folders)->isVisible() && screen.field(F::Hint)->isVisible());
    // The folders root has no sibling configuration, so the search fails with its own message and
    // title.
    screen.checkFolder(m_folders.path());
    QCOMPARE(m_dialogs.last().text, QStringLiteral("TARSEL Non trovato nella Directory indicata."));
    QCOMPARE(m_dialogs.last().title, QStringLiteral("Ricerca Installazione Tarsel"));

    // A single-user sibling whose database file is missing: the test connection fails, nothing is stored.
    const QString home = sibling(QStringLiteral("TARSEL"), "Tarsel=T\nTipoDb=M\n");
    // checkFolder on ../TARSEL, taken from the program folder, finds the configuration file and
    // shows the notice again.
    screen.checkFolder(QDir(home).absoluteFilePath(QStringLiteral("../TARSEL")));
    QVERIFY(screen.field(F::Notice)->isVisible());
    click(screen.field(F::Confirm));
    QVERIFY2(m_dialogs.last().text.startsWith(QStringLiteral("Errore ")), qPrintable(m_dialogs.last().text));
    QVERIFY(m_dialogs.last().text.contains(QStringLiteral(" ConnTarsel: DRIVER={MDBTools};DBQ=")));
    QVERIFY(screen.isVisible());
    // The DIR entry in the cfg settings is still empty after the failed confirm.
    QVERIFY(
        SettingsStore(*m_startup->database()).read(SettingsStore::cfg(), QStringLiteral("DIR")).isEmpty());
}

void TestRegistryScreens::configurationStored()
{
    // Client/server: the test connection goes to the ODBC source built in initTestCase, so Confirm
    // succeeds.
    m_settings.home = sibling(QStringLiteral("TARSEL"), "Tarsel=T\nTipoDb=S\n");
    Database& db = *m_startup->database();
    {
        FExtra screen(m_settings, db, m_dialogs);
        screen.show();
        click(screen.field(FExtra::Field::Confirm));
        QCOMPARE(m_dialogs.last().text,
                 QStringLiteral("Configurazione Funzioni EXTRA registrata correttamente"));
        QCOMPARE(m_dialogs.last().title, QStringLiteral("Conferma"));
        QVERIFY(!screen.isVisible());
    }
    // Reads back what FExtra stored. The connection joins the DSN with the server user and
    // password set in init, and the two letters are the TipoDb and Tarsel values.
    const auto stored = SiblingInstallation::stored(SettingsStore(db));
    QCOMPARE(stored.connection, QStringLiteral("dsn=TARSEL; UID=sa; PWD=zq"));
    QCOMPARE((QStringList{stored.typeText, stored.databaseText, stored.typeLetter, stored.programLetter}),
             (QStringList{"Client / Server", "Connessione odbc = TARSEL", "S", "T"}));
    // Opened again: the stored configuration, without a search.
    m_settings.home = m_home->path();
    // home now points at the real home with no sibling beside it, so these values can only come
    // from the store.
    FExtra again(m_settings, db, m_dialogs);
    QCOMPARE(text(again.field(FExtra::Field::DatabaseText)), QStringLiteral("Connessione odbc = TARSEL"));
    QCOMPARE(QDir::fromNativeSeparators(text(again.field(FExtra::Field::Folder))),
             QDir::fromNativeSeparators(stored.folder));
}

std::unique_ptr<FMDI> TestRegistryScreens::frame()
{
    // Built from Startup's settings, not m_settings, so the credentials changed in init don't
    // reach this frame.
    auto f = std::make_unique<FMDI>(m_startup->settings(), *m_startup->database(), m_dialogs);
    f->show();
    f->workspace()->enter();
    return f;
}

void TestRegistryScreens::workspaceCheck()
{
    Database& db = *m_startup->database();
    // Two requests share an operator code: A's subject has the registry's CF and B's does not.
    for (const auto& [code, cf] :
         QList<QPair<QString, QString>>{{QStringLiteral("01234567890-A"), QStringLiteral("RSSMRA80A01H501U")},
                                        {QStringLiteral("01234567890-B"), QStringLiteral("NONCLIENTE")}}) {
        QVERIFY(
            !db.exec(QStringLiteral("INSERT INTO A_DATIGENERALI (CODICE_UNIVOCO, CF_OPERATORE_FINANZIARIO) "
                                    "VALUES (?, ?)"),
                     {code, QStringLiteral("01234567890")}));
        QVERIFY(!db.exec(QStringLiteral("INSERT INTO A_SOGGETTI (CODICE_UNIVOCO, CF) VALUES (?, ?)"),
                         {code, cf}));
    }
    // Writing the connection straight into the settings store makes the check configured without
    // going through FExtra.
    QVERIFY(!SettingsStore(db).write(SettingsStore::cfg(), QStringLiteral("DIR"),
                                     QStringLiteral("dsn=TARSEL; UID=sa; PWD=zq")));
    auto f = frame();
    GridModel* grid = f->workspace()->requestList()->grid();
    QCOMPARE(grid->rowCount(), 2);
    QStringList shown;
    // The hook receives the results screen in place of showing it; each call records
    // Total/Found/NotFound.
    f->registryCheck()->showScreen = [&](QDialog& screen) {
        auto& results = dynamic_cast<FEsitoTarsel&>(screen);
        using F = FEsitoTarsel::Field;
        shown << text(results.field(F::Total)) + QLatin1Char('/') + text(results.field(F::Found)) +
                     QLatin1Char('/') + text(results.field(F::NotFound));
    };
    // Marks start active and must still be active after the check.
    f->workspace()->session().marksActive = true;
    QAbstractButton* button = f->workspace()->findChild<QAbstractButton*>(QStringLiteral("Cmd_ckTarsel"));
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("Controllo Anagrafiche TARSEL"));
    QStringList icons;
    // Runs twice: the second run must leave the same icon for each code, so repeating the check
    // changes no mark.
    for (int round = 0; round < 2; ++round) {
        click(button);
        QStringList now;
        const int codeColumn = grid->columnOf(QStringLiteral("Codice"));
        for (int row = 0; row < grid->rowCount(); ++row)
            now << grid->text(row, codeColumn).right(1) + QLatin1Char('=') + grid->icon(row);
        now.sort();
        if (round == 1)
            QCOMPARE(now, icons); // twice: the same marks
        icons = now;
    }
    // A, found in the registry, gets OK and B gets RN. Both runs count 2 in all, 1 found and 1 not
    // found.
    QCOMPARE(icons, (QStringList{"A=OK", "B=RN"}));
    QCOMPARE(shown, (QStringList{"2/1/1", "2/1/1"}));
    QVERIFY(f->workspace()->session().marksActive);
    QVERIFY(m_dialogs.shown.isEmpty());
}

void TestRegistryScreens::notConfigured()
{
    auto f = frame();
    QStringList shown;
    // This hook records only the screen's object name: without a stored DIR the check opens FExtra
    // rather than the results.
    f->registryCheck()->showScreen = [&](QDialog& screen) { shown << screen.objectName(); };
    f->workspace()->session().marksActive = true;
    click(f->workspace()->findChild<QAbstractButton*>(QStringLiteral("Cmd_ckTarsel")));
    // FExtra closed without confirming: the check ends silently, the marks off.
    QCOMPARE(shown, QStringList{"FExtra"});
    QVERIFY(m_dialogs.shown.isEmpty());
    // Marks are switched off when the check can't run.
    QVERIFY(!f->workspace()->session().marksActive);
    // The menu entry opens the same screen.
    QAction* entry = f->findChild<QAction*>(QStringLiteral("C_EXTRA"));
    QVERIFY(entry && entry->isEnabled());
    // The C_EXTRA action shows FExtra through the same hook.
    entry->trigger();
    QCOMPARE(shown, (QStringList{"FExtra", "FExtra"}));
}

QTEST_MAIN(TestRegistryScreens)
#include "test_registry_screens.moc"
