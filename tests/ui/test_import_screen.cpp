/*
 * Qt Test suite for the FImport dialog, which imports account transactions for one request and
 * account. initTestCase builds one installation, database and settings shared by every test. init
 * empties the request tables and T_INDAGINI, stores codes 01 and 02 and one A_DATIGENERALI row for
 * the request. Each test builds the dialog from context(), queues answers and file choices in
 * ScriptedDialogs in the order the dialog asks, clicks buttons by object name, and checks the
 * recorded dialogs, the imported signal, the progress label and the rows
 * AccountTransactionRepository lists.
 */
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

#include "AccountTransactionRepository.h"
#include "FImport.h"
#include "ScriptedDialogs.h"
#include "TestHome.h"

using namespace vespo;

namespace {

// Request and account shared by the dialog's context and by storedCount.
const QString request = QStringLiteral("01234567890-IMPORT");
const QString account = QStringLiteral("CC 1000");

TransactionImport::Context context()
{
    // The test below shows which fields map where: the account goes to "nrap", "CONTO CORRENTE" to
    // "desrap", the first code to "tope(7)" and "VERDI" to "tope(9)".
    return {request,
            QStringLiteral("VRDLGU70B02F205Z"),
            QString(),
            account,
            QStringLiteral("CONTO CORRENTE"),
            QStringLiteral("VRDLGU70B02F205Z"),
            QStringLiteral("LUIGI"),
            QStringLiteral("VERDI")};
}

} // namespace

class ImportScreenTest : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void opensOnTheContextAccount();
    void confirmWantsAFileAndAnOption();
    void importsTheAcceptedRowsAfterAsking();
    void refusingTheQuestionStoresNothing();

  private:
    // Counts the rows listed for this request and account, through the result's value member.
    int storedCount() const
    {
        return int(AccountTransactionRepository(*m_db).list(request, account).value.size());
    }
    // mouseClick presses at the widget's centre. The button must exist under that object name.
    void click(FImport& screen, const char* name)
    {
        QTest::mouseClick(screen.findChild<QPushButton*>(name), Qt::LeftButton);
    }

    std::unique_ptr<test::TestHome> m_home;
    // One connection for the whole suite; cleanupTestCase releases it before the installation.
    std::unique_ptr<Database> m_db;
    RunSettings m_settings;
    test::ScriptedDialogs m_dialogs;
};

void ImportScreenTest::initTestCase()
{
    VESPO_REQUIRE_BACKEND();
    m_home = std::make_unique<test::TestHome>();
    QVERIFY(m_home->install());
    m_db = m_home->open();
    QVERIFY(m_db);
    m_settings.home = m_home->path();
    // Only home and helpPath are set here; the other RunSettings fields keep their defaults.
    m_settings.helpPath = m_home->file(QStringLiteral("help/html/index.html"));
}

void ImportScreenTest::init()
{
    // Reset per test so queued answers and unscripted counts start from empty.
    m_dialogs = test::ScriptedDialogs();
    // Clears what a previous test imported, so storedCount starts at 0.
    for (const QString& table : Schema::requestTables())
        QVERIFY(!m_db->exec(QStringLiteral("DELETE FROM ") + table));
    QVERIFY(!m_db->exec(QStringLiteral("DELETE FROM T_INDAGINI")));
    // Codes 01 and 02 are what the sample files' rows may use; the placeholders are bound from the
    // QVariantList.
    for (const char* code : {"01", "02"})
        QVERIFY(!m_db->exec(QStringLiteral("INSERT INTO T_INDAGINI (COD, DES) VALUES (?, ?)"),
                            {QString::fromLatin1(code), QStringLiteral("TIPO")}));
    // The request row has only its key set.
    QVERIFY(!m_db->exec(QStringLiteral("INSERT INTO A_DATIGENERALI (CODICE_UNIVOCO) VALUES (?)"), {request}));
}

void ImportScreenTest::cleanupTestCase()
{
    m_db.reset();
    m_home.reset();
}

void ImportScreenTest::opensOnTheContextAccount()
{
    // A fresh dialog per test; it is destroyed at the end of scope.
    FImport screen(*m_db, m_dialogs, m_settings, context());
    screen.show();
    QCOMPARE(screen.windowTitle(), QStringLiteral("Import Operazioni per Risposta Positiva"));
    QCOMPARE(screen.findChild<QLineEdit*>("nrap")->text(), account);
    QCOMPARE(screen.findChild<QLineEdit*>("desrap")->text(), QStringLiteral("CONTO CORRENTE"));
    QCOMPARE(screen.findChild<QLineEdit*>("tope(7)")->text(), QStringLiteral("VRDLGU70B02F205Z"));
    // Only the length limit of tope(8) is checked here; importsTheAcceptedRowsAfterAsking types
    // into it.
    QCOMPARE(screen.findChild<QLineEdit*>("tope(8)")->maxLength(), 25);
    QCOMPARE(screen.findChild<QLineEdit*>("tope(9)")->text(), QStringLiteral("VERDI"));
    // Neither option starts checked, so Conferma has to ask for one, as the next test shows.
    QVERIFY(!screen.findChild<QRadioButton*>("sost")->isChecked());
    QVERIFY(!screen.findChild<QRadioButton*>("agg")->isChecked());
    // The progress bar stays hidden until an import runs.
    QVERIFY(screen.findChild<QProgressBar*>("PBar1")->isHidden());
    // An empty file field is white; once a file is chosen it turns to 0xFFE0C0.
    QCOMPARE(screen.findChild<QLineEdit*>("tfbaseA")->palette().color(QPalette::Base), QColor(Qt::white));
}

void ImportScreenTest::confirmWantsAFileAndAnOption()
{
    FImport screen(*m_db, m_dialogs, m_settings, context());
    // First press with no file chosen: the dialog only asks for a file.
    click(screen, "Bconferma");
    QCOMPARE(m_dialogs.last().text, QStringLiteral("Indicare un File di Base per l'importazione"));

    // The queued path is what the next file dialog returns; IMPORT_DIR is where the sample sheets
    // are.
    m_dialogs.answerFile(QStringLiteral(IMPORT_DIR "/operazioni.xlsx"));
    click(screen, "rfbasea");
    QCOMPARE(m_dialogs.fileDialogTitles,
             QStringList{QStringLiteral("Import OPERAZIONI: Foglio Excel di base")});
    auto* file = screen.findChild<QLineEdit*>("tfbaseA");
    // The field shows the file name alone, while the confirmation text below uses the full path.
    QCOMPARE(file->text(), QStringLiteral("operazioni.xlsx"));
    QCOMPARE(file->palette().color(QPalette::Base), QColor(0xFF, 0xE0, 0xC0));

    // Second press with a file but no option: the dialog asks for AGGIUNTA or SOSTITUZIONE.
    click(screen, "Bconferma");
    QCOMPARE(m_dialogs.last().text,
             QStringLiteral("Indicare se le operazioni importate devono essere in AGGIUNTA o in SOSTIZIONE"));

    screen.findChild<QRadioButton*>("sost")->setChecked(true);
    // Answering No to the confirmation stops before anything is read or stored.
    m_dialogs.answer(Answer::No);
    click(screen, "Bconferma");
    QCOMPARE(m_dialogs.last().title, QStringLiteral("Conferma Importazione"));
    // The text ends with the full path followed directly by "?".
    QCOMPARE(m_dialogs.last().text,
             QStringLiteral("  Confermi l'importazione delle OPERAZIONI                    \r  \r"
                            "  in SOSTITUZIONE DELL'ELENCO ESISTENTE\r  \r  dal file: ") +
                 QStringLiteral(IMPORT_DIR "/operazioni.xlsx?"));
    QCOMPARE(storedCount(), 0);
    // unscripted counts dialogs that found no queued answer, so 0 means every question was
    // foreseen.
    QCOMPARE(m_dialogs.unscripted, 0);
}

void ImportScreenTest::importsTheAcceptedRowsAfterAsking()
{
    FImport screen(*m_db, m_dialogs, m_settings, context());
    screen.show();
    // Records each emission of imported with its arguments.
    QSignalSpy imported(&screen, &FImport::imported);
    QStringList counters;
    // Called as rows are processed. Each call records the PERC label while the bar is visible,
    // giving 2/5, 3/5 and 5/5 for this file.
    screen.setProgressObserver([&](int row, int) {
        QVERIFY(screen.findChild<QProgressBar*>("PBar1")->isVisible());
        counters << screen.findChild<QLabel*>("PERC")->text();
        // A picture of the screen mid-import, kept when a folder for it is given.
        if (row == 3) {
            // A grab of a shown dialog must give a non-null pixmap even when no folder is set.
            const QPixmap shot = screen.grab();
            QVERIFY(!shot.isNull());
            if (const QString dir = qEnvironmentVariable("VESPO_SCREENSHOT_DIR"); !dir.isEmpty())
                shot.save(dir + QStringLiteral("/FImport.png"));
        }
    });
    QUrl opened;
    // Replaces opening the log with capturing its URL; returning true reports the opening as done.
    screen.setOpener([&](const QUrl& url) {
        opened = url;
        return true;
    });
    m_dialogs.answerFile(QStringLiteral(IMPORT_DIR "/operazioni.ods"));
    click(screen, "rfbasea");
    screen.findChild<QRadioButton*>("agg")->setChecked(true);
    // The executor of the rows without one, changed on the screen.
    screen.findChild<QLineEdit*>("tope(8)")->setText(QStringLiteral("anna"));
    m_dialogs.answer(Answer::Yes); // confirm
    m_dialogs.answer(Answer::Yes); // import the rows that passed
    m_dialogs.answer(Answer::Yes); // open the log
    click(screen, "Bconferma");

    // Dialog 1 is the second question, after the confirmation. Its first line, up to '\r', gives
    // the count of rejected rows, and the rest lists each reason by row.
    QCOMPARE(m_dialogs.shown[1].text.section(QLatin1Char('\r'), 0, 0),
             QStringLiteral("1 riga scartata: importare le altre?"));
    QVERIFY(
        m_dialogs.shown[1].text.contains(QStringLiteral("Riga 4: Data REGISTRAZIONE operazione non valida")));
    // The question about continuing defaults to No.
    QCOMPARE(m_dialogs.shown[1].defaultButton, Answer::No);
    QCOMPARE(m_dialogs.last().text, QStringLiteral("Import operazioni terminato. Vuoi vedere il log?"));
    QCOMPARE(counters, (QStringList{QStringLiteral("2/5"), QStringLiteral("3/5"), QStringLiteral("5/5")}));
    QCOMPARE(imported.size(), 1);
    // The signal's first argument is the number of rows stored, 3, matching the repository count
    // below.
    QCOMPARE(imported[0][0].toInt(), 3);
    // After a completed import the dialog ends as Accepted.
    QCOMPARE(screen.result(), int(QDialog::Accepted));
    // The log is opened as a local file at the path TransactionImport gives for this home and
    // request.
    QCOMPARE(opened, QUrl::fromLocalFile(TransactionImport::logPath(m_home->path(), request)));
    const auto rows = AccountTransactionRepository(*m_db).list(request, account).value;
    QCOMPARE(rows.size(), 3);
    // The first row had no executor and takes the one typed on screen; the second keeps MARIO from
    // the file.
    QCOMPARE(rows[0].executorFirstName, QStringLiteral("ANNA"));
    QCOMPARE(rows[1].executorFirstName, QStringLiteral("MARIO"));
    QCOMPARE(m_dialogs.unscripted, 0);
}

void ImportScreenTest::refusingTheQuestionStoresNothing()
{
    FImport screen(*m_db, m_dialogs, m_settings, context());
    QSignalSpy imported(&screen, &FImport::imported);
    // The .xls sample, whose rows the dialog rejects in part, since it asks whether to import the
    // rest.
    m_dialogs.answerFile(QStringLiteral(IMPORT_DIR "/operazioni.xls"));
    click(screen, "rfbasea");
    screen.findChild<QRadioButton*>("sost")->setChecked(true);
    // Answers in order: Yes to the confirmation, No to importing the rows that passed, No to the
    // log.
    m_dialogs.answer(Answer::Yes);
    m_dialogs.answer(Answer::No);
    m_dialogs.answer(Answer::No);
    click(screen, "Bconferma");
    // After a refusal the closing question is only "Vuoi vedere il log?", without the "Import
    // operazioni terminato." lead-in.
    QCOMPARE(m_dialogs.last().text, QStringLiteral("Vuoi vedere il log?"));
    QCOMPARE(imported.size(), 0);
    QCOMPARE(storedCount(), 0);
    // The bar is hidden again once the import ends.
    QVERIFY(screen.findChild<QProgressBar*>("PBar1")->isHidden());
    QCOMPARE(m_dialogs.unscripted, 0);
}

QTEST_MAIN(ImportScreenTest)
#include "test_import_screen.moc"
