/*
 * Drives the request register window, an FMDI over its FMain workspace, through clicks, keys and
 * actions on widgets found by object name. It checks lists, sorting, row limits, the operator
 * filter, deletion, detail tabs, saving and its errors, attachments, due dates and search. init
 * builds six requests in a fresh TestHome, runs Startup with the home's fixed start-up date and
 * shows the frame. ScriptedDialogs records each message shown and answers from a queue filled by
 * answer(). Most tests begin by clicking Cmd_VAI to leave the welcome panel.
 */
#include <QtTest>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTreeWidget>

#include "FMDI.h"
#include "FMain.h"
#include "FTabCF.h"
#include "GridView.h"
#include "RequestDetailsPanel.h"
#include "ScriptedDialogs.h"
#include "Startup.h"
#include "TestHome.h"

using namespace vespo;

namespace {

// One request for addRequest; answered is the answer text as the list shows it, starting with
// dd/MM/yyyy, or Null while unanswered.
struct Request
{
    QString code;
    QString summary;
    QVariant received; // QDateTime or Null
    QVariant answered; // DATA_RISPOSTA
    QString outcome;   // DIA_ESITO
};

void addRequest(Database& db, const Request& r)
{
    // The operator code stored is the part of the request code before the hyphen, e.g. 01234567890
    // from 01234567890-A.
    const QString operatorCode = r.code.section(QLatin1Char('-'), 0, 0);
    QVERIFY(
        !db.exec(QStringLiteral(
                     "INSERT INTO A_DATIGENERALI (CODICE_UNIVOCO, CF_OPERATORE_FINANZIARIO, TIPO_RICHIESTA, "
                     "CODICE_ORGANO_PROCEDENTE, DATA_RICHIESTA, INDAGINE_SINTESI, INDAGINE_DATARIC, "
                     "DATA_RISPOSTA, DTRIS, DIA_ESITO) VALUES (?, ?, '3', ' 2', '15032021', ?, ?, ?, ?, ?)"),
                 {r.code, operatorCode, r.summary, r.received, r.answered,
                  r.answered.isNull() ? QString()
                                      : r.answered.toString().mid(6, 4) + r.answered.toString().mid(3, 2) +
                                            r.answered.toString().left(2),
                  r.outcome}));
    // Every request gets the same single subject, whose details show RSSMRA80A01H501U and birth
    // date 01/01/1980.
    QVERIFY(!db.exec(
        QStringLiteral("INSERT INTO A_SOGGETTI (CODICE_UNIVOCO, TIPO, CF, PIVA, COGNOME, DATA_NASCITA) "
                       "VALUES (?, 'PF', 'RSSMRA80A01H501U', '', 'ROSSI', '01011980')"),
        {r.code}));
    // Two transactions share CODICE_INDAGINE '1', so detailsOfTheSelectedRequest can check that
    // either row opens the first.
    QVERIFY(
        !db.exec(QStringLiteral("INSERT INTO A_OPERAZIONI (CODICE_UNIVOCO, CODICE_INDAGINE, IMPORTO, SEGNO, "
                                "DESCRIZIONE_OPERAZIONE) VALUES (?, '1', 1234567.5, '+', 'PRIMA'), "
                                "(?, '1', 10, '-', 'SECONDA')"),
                 {r.code, r.code}));
}

QDateTime day(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

} // namespace

class TestRequestRegister : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void init();
    void cleanup();
    void enterShowsTheListOfRequestsToAnswer();
    void switchingLists();
    void sortingByDateColumn();
    void rowLimitToggle();
    void operatorFilter();
    void operatorNeedsCodeAndName_data();
    void operatorNeedsCodeAndName();
    void deletionStopsAtNo();
    void detailsOfTheSelectedRequest();
    void requestDatesAreShownAsDates_data();
    void requestDatesAreShownAsDates();
    void lockedFieldsLookLockedAndTakeNoFocus();
    void savingOtherInformation();
    void invalidReceiptDateIsReported_data();
    void invalidReceiptDateIsReported();
    void failedSaveIsReported();
    void treeIgnoresTheSameCaption();
    void attachmentsIcon();
    void rebuildKeepsCurrentSortAndScroll();
    void everyMoveLoadsTheDetails_data();
    void everyMoveLoadsTheDetails();
    void unconfirmedEditsAreAskedAbout_data();
    void unconfirmedEditsAreAskedAbout();
    void addressPlaceholderIsNoAddress();
    void validSaveClearsTheErrorAndSaysSo();
    void shortListTakesTheLatest();
    void keyboardOnly();
    void summaryOrderIgnoresApostrophesAndHyphens();
    void fullListRunsTheListSwitch();
    void attachmentsNeedARequest();
    void deadlinesInColourAndWords();
    void searchFieldAndEscape();
    void deadlineScreenshots();

  private:
    // Due dates for the three requests to answer, and the workspace opened again on them.
    void reopenWithDeadlines();
    // main and list are looked up on each call, so they follow a frame recreated by
    // reopenWithDeadlines.
    FMain* main() { return m_frame->workspace(); }
    GridView* list() { return main()->requestList(); }
    QStringList column(const QString& title);
    // Finds a widget anywhere under the frame by object name, or null.
    template <typename T> T* child(const char* name)
    {
        return m_frame->findChild<T*>(QString::fromLatin1(name));
    }

    std::unique_ptr<test::TestHome> m_home;
    test::ScriptedDialogs m_dialogs;
    std::unique_ptr<Startup> m_startup;
    std::unique_ptr<FMDI> m_frame;
};

void TestRequestRegister::init()
{
    m_home = std::make_unique<test::TestHome>();
    QVERIFY(m_home->install());
    {
        // The database opened here closes at the end of the block, before Startup opens its own.
        auto db = m_home->open();
        // A, B and C have no answer and form the list to answer, C with no receipt date and
        // another operator code. D and E are answered without an outcome, and F has outcome OK and
        // is the only closed request.
        addRequest(*db, {"01234567890-A", "BIANCHI", day(2020, 12, 31), {}, ""});
        addRequest(*db, {"01234567890-B", "ALFA SPA", day(2021, 1, 2), {}, ""});
        addRequest(*db, {"99999999999-C", "VERDI", QVariant(), {}, ""});
        addRequest(*db, {"01234567890-D", "NERI", day(2021, 1, 5), QStringLiteral("10/02/2021"), ""});
        addRequest(*db,
                   {"01234567890-E", "GIALLI", day(2021, 1, 6), QStringLiteral("12/03/2021 (Negativa)"), ""});
        addRequest(*db, {"01234567890-F", "ROSA", day(2021, 1, 7), QStringLiteral("01/02/2021"), "OK"});
    }
    m_dialogs = test::ScriptedDialogs();
    // Startup gets the home's fixed today, the 07/03/2026 that savingOtherInformation and the due
    // dates count from.
    m_startup = std::make_unique<Startup>(m_home->path(), m_dialogs, test::TestHome::today());
    QVERIFY(m_startup->run());
    m_frame = std::make_unique<FMDI>(m_startup->settings(), *m_startup->database(), m_dialogs);
    m_frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
}

void TestRequestRegister::cleanup()
{
    // The frame was built on Startup's settings and database, so it is destroyed first, then
    // Startup, then the home whose files they use.
    m_frame.reset();
    m_startup.reset();
    m_home.reset();
}

QStringList TestRequestRegister::column(const QString& title)
{
    QStringList values;
    const GridModel* grid = list()->grid();
    // Reads a column by title from every row in its current order, so sorting and list switches
    // show in the returned texts.
    for (int r = 0; r < grid->rowCount(); ++r)
        values << grid->text(r, grid->columnOf(title));
    return values;
}

void TestRequestRegister::enterShowsTheListOfRequestsToAnswer()
{
    QVERIFY(main()->welcomeShowing());
    QVERIFY(!child<QWidget>("FRIC")->isVisible());
    // Cmd_VAI leaves the welcome panel and shows FRIC with the list to answer.
    QTest::mouseClick(child<QPushButton>("Cmd_VAI"), Qt::LeftButton);
    QVERIFY(!main()->welcomeShowing());
    QVERIFY(child<QWidget>("FRIC")->isVisible());
    QCOMPARE(child<QPushButton>("Command2")->text(),
             QString("INDAGINI a cui si deve ancora rispondere -ultime 200"));
    // The list to answer comes in summary order, and its first row becomes the current request.
    QCOMPARE(column(QStringLiteral("Soggetto Operazione")), QStringList({"ALFA SPA", "BIANCHI", "VERDI"}));
    QCOMPARE(main()->currentRequest(), QString("01234567890-B"));
    // The current list's button is pressed, not disabled.
    QVERIFY(child<QPushButton>("CSR")->isChecked() && child<QPushButton>("CSR")->isEnabled());
    QVERIFY(!child<QPushButton>("CGE")->isChecked());
    // The screenshot goes to the temp folder for a person to look at; its save is not checked.
    m_frame->grab().save(QDir::temp().filePath(QStringLiteral("vespo_list_to_answer.png")));
}

void TestRequestRegister::switchingLists()
{
    QTest::mouseClick(child<QPushButton>("CGE"), Qt::LeftButton);
    QVERIFY(!main()->welcomeShowing());
    QCOMPARE(child<QPushButton>("Command2")->text(),
             QString("INDAGINI a cui si è risposto (in attesa di diagnostico) -ultime 200"));
    // D and E are the answered requests; F, having an outcome, appears only after CDIA.
    QCOMPARE(column(QStringLiteral("Codice")), QStringList({"01234567890-E", "01234567890-D"}));
    QCOMPARE(column(QStringLiteral("Data Risposta")), QStringList({"12/03/2021 (Negativa)", "10/02/2021"}));
    QVERIFY(child<QPushButton>("CGE")->isChecked());
    QVERIFY(!child<QPushButton>("CSR")->isChecked());

    QTest::mouseClick(child<QPushButton>("CDIA"), Qt::LeftButton);
    QCOMPARE(child<QPushButton>("Command2")->text(),
             QString("INDAGINI per cui si è ricevuto il diagnostico (chiuse) -ultime 200"));
    QCOMPARE(column(QStringLiteral("Codice")), QStringList({"01234567890-F"}));
    QCOMPARE(column(QStringLiteral("Esito")), QStringList({"OK"}));
    m_frame->grab().save(QDir::temp().filePath(QStringLiteral("vespo_list_closed.png")));
}

void TestRequestRegister::sortingByDateColumn()
{
    QTest::mouseClick(child<QPushButton>("Cmd_VAI"), Qt::LeftButton);
    const int dateColumn = list()->grid()->columnOf(QStringLiteral("Data Ricezione"));
    list()->sortByColumn(dateColumn);
    // The first sort on a column is descending, marked ZA, and a second sort turns it ascending,
    // AZ. C's missing receipt date comes last when descending and first when ascending.
    QCOMPARE(list()->grid()->mark(), QString("ZA"));
    QCOMPARE(column(QStringLiteral("Data Ricezione")), QStringList({"02/01/2021", "31/12/2020", ""}));
    list()->sortByColumn(dateColumn);
    QCOMPARE(list()->grid()->mark(), QString("AZ"));
    QCOMPARE(column(QStringLiteral("Data Ricezione")), QStringList({"", "31/12/2020", "02/01/2021"}));
    const int summary = list()->grid()->columnOf(QStringLiteral("Soggetto Operazione"));
    // A different column starts again descending, so VERDI comes first.
    list()->sortByColumn(summary);
    QCOMPARE(list()->grid()->markedColumn(), summary);
    QCOMPARE(column(QStringLiteral("Soggetto Operazione")), QStringList({"VERDI", "BIANCHI", "ALFA SPA"}));
}

void TestRequestRegister::rowLimitToggle()
{
    auto* toggle = m_frame->findChild<QAction*>(QStringLiteral("tb_El. Completo"));
    QVERIFY(toggle && toggle->isEnabled());
    toggle->trigger(); // ignored while the welcome panel shows
    QCOMPARE(m_frame->workspace()->session().rowLimit, 200);
    QTest::mouseClick(child<QPushButton>("Cmd_VAI"), Qt::LeftButton);
    toggle->trigger();
    // The full list shows its row count, 3, in place of ultime 200, and triggering again goes
    // back.
    QCOMPARE(child<QPushButton>("Command2")->text(),
             QString("INDAGINI a cui si deve ancora rispondere - 3 - "));
    toggle->trigger();
    QCOMPARE(child<QPushButton>("Command2")->text(),
             QString("INDAGINI a cui si deve ancora rispondere -ultime 200"));
}

void TestRequestRegister::operatorFilter()
{
    QTest::mouseClick(child<QPushButton>("Cmd_VAI"), Qt::LeftButton);
    SessionState& state = m_frame->workspace()->session();
    {
        FTabCF screen(*m_startup->database(), m_dialogs, state, m_frame.get());
        // Saving with Command4 trims the code and upper-cases the name.
        screen.findChild<QLineEdit*>(QStringLiteral("CFCod"))->setText(QStringLiteral("  99999999999 "));
        screen.findChild<QLineEdit*>(QStringLiteral("CFDes"))->setText(QStringLiteral("altra banca spa"));
        QTest::mouseClick(screen.findChild<QPushButton*>(QStringLiteral("Command4")), Qt::LeftButton);
        QCOMPARE(screen.findChild<QLineEdit*>(QStringLiteral("CFCod"))->text(), QString("99999999999"));
        QCOMPARE(screen.findChild<QLineEdit*>(QStringLiteral("CFDes"))->text(), QString("ALTRA BANCA SPA"));
        // Saving the same code again changes its name, it adds no row.
        screen.findChild<QLineEdit*>(QStringLiteral("CFDes"))->setText(QStringLiteral("Altra Banca"));
        QTest::mouseClick(screen.findChild<QPushButton*>(QStringLiteral("Command4")), Qt::LeftButton);
        QCOMPARE(screen.findChild<GridView*>(QStringLiteral("LVRCF"))->grid()->rowCount(), 1);
        screen.grab().save(QDir::temp().filePath(QStringLiteral("vespo_operators.png")));
        // After Command5 the session's operatorCode holds the saved code, and the rebuilt list
        // filters on it.
        QTest::mouseClick(screen.findChild<QPushButton*>(QStringLiteral("Command5")), Qt::LeftButton);
    }
    QCOMPARE(state.operatorCode, QString("99999999999"));
    main()->rebuildList();
    // Only C carries operator code 99999999999, and FrameSCF shows the filter's code and name.
    QCOMPARE(column(QStringLiteral("Codice")), QStringList({"99999999999-C"}));
    QVERIFY(child<QWidget>("FrameSCF")->isVisible());
    QCOMPARE(child<QLabel>("vCFSELE")->text(), QString("CF: 99999999999"));
    QCOMPARE(child<QLabel>("vCFSELED")->text(), QString("ALTRA BANCA"));
    {
        // Opening the table and closing it removes the filter.
        FTabCF screen(*m_startup->database(), m_dialogs, state, m_frame.get());
        QVERIFY(screen.findChild<QLabel*>(QStringLiteral("SCF"))
                    ->text()
                    .startsWith(QLatin1String("99999999999 - ")));
        QTest::mouseClick(screen.findChild<QPushButton*>(QStringLiteral("Command3")), Qt::LeftButton);
    }
    main()->rebuildList();
    QCOMPARE(list()->grid()->rowCount(), 3);
    QVERIFY(!child<QWidget>("FrameSCF")->isVisible());
    // The whole filter round trip shows no message.
    QCOMPARE(m_dialogs.texts(), QStringList());
}

void TestRequestRegister::operatorNeedsCodeAndName_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    // A blank code or a blank name, even spaces only, stops the save with an Errore dialog and
    // adds no row.
    QTest::newRow("no code") << "  "
                             << "BANCA"
                             << "Indicare il Codice Fiscale dell'operatore che riceve le indagini";
    QTest::newRow("no name") << "99999999999"
                             << " "
                             << "Indicare la Ragione Sociale dell'operatore";
}

void TestRequestRegister::operatorNeedsCodeAndName()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, message);
    FTabCF screen(*m_startup->database(), m_dialogs, main()->session(), m_frame.get());
    screen.findChild<QLineEdit*>(QStringLiteral("CFCod"))->setText(code);
    screen.findChild<QLineEdit*>(QStringLiteral("CFDes"))->setText(name);
    QTest::mouseClick(screen.findChild<QPushButton*>(QStringLiteral("Command4")), Qt::LeftButton);
    QCOMPARE(m_dialogs.texts(), QStringList({message}));
    QCOMPARE(m_dialogs.last().title, QString("Errore"));
    QCOMPARE(screen.findChild<GridView*>(QStringLiteral("LVRCF"))->grid()->rowCount(), 0);
}

void TestRequestRegister::deletionStopsAtNo()
{
    QTest::mouseClick(child<QPushButton>("Cmd_VAI"), Qt::LeftButton);
    // With all three rows selected, the queued answers go to B, A and C in list order.
    list()->selectAll();
    m_dialogs.answer(Answer::Yes);
    m_dialogs.answer(Answer::No);
    m_dialogs.answer(Answer::Yes);
    m_frame->findChild<QAction*>(QStringLiteral("MNU_Del"))->trigger();
    QCOMPARE(m_dialogs.answers.size(), 1); // No ended the command: the third request was not asked about
    QCOMPARE(m_dialogs.texts(),
             QStringList({"Sei sicuro di voler eliminare la richiesta numero 01234567890-B ?",
                          "Sei sicuro di voler eliminare la richiesta numero 01234567890-A ?"}));
    QCOMPARE(m_dialogs.last().title, QString("Conferma eliminazione richiesta"));
    QCOMPARE(m_dialogs.last().icon, Icon::Question);
    QCOMPARE(m_dialogs.last().defaultButton, Answer::No); // Enter does not delete
    QCOMPARE(list()->grid()->rowCount(), 3);              // not rebuilt after No
    Database& db = *m_startup->database();
    for (const QString& table :
         {QStringLiteral("A_DATIGENERALI"), QStringLiteral("A_SOGGETTI"), QStringLiteral("A_OPERAZIONI")}) {
        // B's rows are gone from all three tables addRequest filled, though the list still shows B
        // until rebuilt.
        Query q = db.query(QStringLiteral("SELECT COUNT(*) FROM ") + table +
                               QStringLiteral(" WHERE CODICE_UNIVOCO=?"),
                           {QStringLiteral("01234567890-B")});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
    }
    main()->rebuildList();
    QCOMPARE(column(QStringLiteral("Codice")), QStringList({"01234567890-A", "99999999999-C"}));

    // No row selected: no question, the list is rebuilt.
    list()->clearSelection();
    m_dialogs.shown.clear();
    main()->deleteSelected();
    QCOMPARE(m_dialogs.texts(), QStringList());
}

void TestRequestRegister::detailsOfTheSelectedRequest()
{
    QTest::mouseClick(child<QPushButton>("Cmd_VAI"), Qt::LeftButton);
    QCOMPARE(child<QLineEdit>("ADG1")->text(), QString("01234567890-B"));
    // The request date 15032021 stored by addRequest reads as 15/03/2021. ADG14D and ADG20D show
    // the descriptions for the codes '3' and ' 2' inserted with it.
    QCOMPARE(child<QLineEdit>("ADG4")->text(), QString("15/03/2021"));
    QCOMPARE(child<QLineEdit>("ADG14D")->text(), QString("Indagine su SOGGETTI E OPERAZIONI"));
    QCOMPARE(child<QLineEdit>("ADG20D")->text(), QString("Guardia di Finanza"));
    QCOMPARE(child<QLineEdit>("ADS2")->text(), QString("RSSMRA80A01H501U"));
    QCOMPARE(child<QLineEdit>("ADS7")->text(), QString("01/01/1980"));
    // Two transactions of the same kind: either row shows the first.
    auto* transactions = child<GridView>("LVrico");
    QCOMPARE(transactions->grid()->text(0, transactions->grid()->columnOf(QStringLiteral("Importo"))),
             QString("1.234.567,50"));
    transactions->selectRow(1);
    // selectRow is paired with rowActivated so the details follow the chosen row.
    Q_EMIT transactions->rowActivated(1);
    QCOMPARE(child<QLineEdit>("ADO8")->text(), QString("PRIMA"));
    QCOMPARE(child<QLineEdit>("ADO6")->text(), QString("1.234.567,50"));

    // Row 1 of the list to answer is A, BIANCHI.
    list()->selectRow(1);
    Q_EMIT list()->rowActivated(1);
    QCOMPARE(child<QLineEdit>("ADG1")->text(), QString("01234567890-A"));
    QCOMPARE(child<QLineEdit>("vISIN")->text(), QString("BIANCHI"));
    auto* tabs = main()->details();
    for (int t = 0; t < tabs->count(); ++t) {
        tabs->setCurrentIndex(t);
        m_frame->grab().save(QDir::temp().filePath(QStringLiteral("vespo_details_%1.png").arg(t)));
    }
}

void TestRequestRegister::requestDatesAreShownAsDates_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    // Eight digits read as ddMMyyyy and six as MMyyyy; anything else is shown as stored.
    QTest::newRow("day") << "01012024"
                         << "01/01/2024";
    QTest::newRow("month") << "122024"
                           << "12/2024";
    QTest::newRow("other") << "2024"
                           << "2024";
}

// The investigated period and the requested transactions' dates read as dates.
void TestRequestRegister::requestDatesAreShownAsDates()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    // The same stored text goes into both period fields of B and both dates of each of its
    // transactions.
    QVERIFY(!m_startup->database()->exec(
        QStringLiteral("UPDATE A_DATIGENERALI SET DATA_INIZIO=?, DATA_FINE=? WHERE CODICE_UNIVOCO=?"),
        {stored, stored, QStringLiteral("01234567890-B")}));
    QVERIFY(!m_startup->database()->exec(
        QStringLiteral("UPDATE A_OPERAZIONI SET DATA_REGISTRAZIONE=?, DATA_VALUTA=? WHERE CODICE_UNIVOCO=?"),
        {stored, stored, QStringLiteral("01234567890-B")}));
    QTest::mouseClick(child<QPushButton>("Cmd_VAI"), Qt::LeftButton);
    QCOMPARE(main()->currentRequest(), QString("01234567890-B"));
    QCOMPARE(child<QLineEdit>("ADG12")->text(), shown);
    QCOMPARE(child<QLineEdit>("ADG13")->text(), shown);
    const GridModel* transactions = child<GridView>("LVrico")->grid();
    for (const char* title : {"Registrazione", "Valuta"})
        QCOMPARE(transactions->text(0, transactions->columnOf(QString::fromLatin1(title))), shown);
}

void TestRequestRegister::lockedFieldsLookLockedAndTakeNoFocus()
{
    QTest::mouseClick(child<QPushButton>("Cmd_VAI"), Qt::LeftButton);
    for (const char* name :
         {"ADG1", "ADG4", "ADG12", "ADS1", "ADS7", "ADO1", "ADO2", "ADG14D", "ADGMOTIVI"}) {
        auto* field = child<QWidget>(name);
        QVERIFY2(field, name);
        // Locked fields are skipped by Tab and click, and their base colour equals the window's so
        // they do not look editable.
        QCOMPARE(field->focusPolicy(), Qt::NoFocus);
        QCOMPARE(field->palette().color(QPalette::Base), field->palette().color(QPalette::Window));
    }
    for (const char* name : {"ADG2", "ADG18", "ADGDTRIC"}) {
        // These fields stay editable and reachable by Tab.
        QVERIFY2(child<QWidget>(name)->focusPolicy() & Qt::TabFocus, name);
        QVERIFY2(!child<QLineEdit>(name)->isReadOnly(), name);
    }
    // Date fields are as wide as a date, not as the form.
    const int dateText =
        child<QLineEdit>("ADG4")->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000"));
    for (const char* name : {"ADG4", "ADG8", "ADG12", "ADG13", "ADS7", "ADO2", "ADO3", "ADGDTRIC"}) {
        const int width = child<QLineEdit>(name)->width();
        // Each date field is wider than 00/00/0000 in its own font but narrower than twice that.
        QVERIFY2(width > dateText && width < 2 * dateText, name);
    }
}

void TestRequestRegister::savingOtherInformation()
{
    QTest::mouseClick(child<QPushButton>("Cmd_VAI"), Qt::LeftButton);
    main()->details()->setCurrentIndex(3);
    auto* received = child<QLineEdit>("ADGDTRIC");
    QCOMPARE(received->text(), QString("02/01/2021"));
    // A double click fills in the start-up date, and the text typed next replaces it.
    QTest::mouseDClick(received, Qt::LeftButton);
    QCOMPARE(received->text(), QString("07/03/2026")); // the start-up date
    // A two-digit year is accepted: 05/04/21 is stored as 5 April 2021.
    received->setText(QStringLiteral("05/04/21"));
    child<QComboBox>("ADG17")->setEditText(QStringLiteral("pec@banca.it"));
    child<QLineEdit>("ADG18")->setText(QStringLiteral("Mario D'Amico"));
    child<QPlainTextEdit>("ADGNOTE")->setPlainText(QStringLiteral("Note alla risposta"));
    child<QLineEdit>("ADG2")->setText(QStringLiteral("01234567890"));
    QTest::mouseClick(child<QPushButton>("cmd_conferma(5)"), Qt::LeftButton);

    Query q =
        m_startup->database()->query(QStringLiteral("SELECT * FROM A_DATIGENERALI WHERE CODICE_UNIVOCO=?"),
                                     {QStringLiteral("01234567890-B")});
    QVERIFY(q.next());
    // INDAGINE_DATARIC comes back as a date, and the other fields come back as the texts typed.
    QCOMPARE(q.date(QStringLiteral("INDAGINE_DATARIC")), day(2021, 4, 5));
    QCOMPARE(q.text(QStringLiteral("INDAGINE_PEC")), QString("pec@banca.it"));
    QCOMPARE(q.text(QStringLiteral("INDAGINE_RESPONSABILE")), QString("Mario D'Amico"));
    QCOMPARE(q.text(QStringLiteral("ANNOTAZIONI")), QString("Note alla risposta"));
    QCOMPARE(q.text(QStringLiteral("ENTE")), QString("01234567890"));

    // An empty receipt date keeps the stored one; the address list offers the saved address.
    child<QLineEdit>("ADGDTRIC")->clear();
    QTest::mouseClick(child<QPushButton>("cmd_conferma(0)"), Qt::LeftButton);
    Query again = m_startup->database()->query(
        QStringLiteral("SELECT INDAGINE_DATARIC FROM A_DATIGENERALI WHERE CODICE_UNIVOCO=?"),
        {QStringLiteral("01234567890-B")});
    QVERIFY(again.next());
    QCOMPARE(again.date(QStringLiteral("INDAGINE_DATARIC")), day(2021, 4, 5));
    child<QComboBox>("ADG17")->showPopup();
    QCOMPARE(child<QComboBox>("ADG17")->count(), 1);
    QCOMPARE(child<QComboBox>("ADG17")->itemText(0), QString("pec@banca.it"));
    child<QComboBox>("ADG17")->hidePopup();
}

void TestRequestRegister::invalidReceiptDateIsReported_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("no such day") << "31/02/2021";
    QTest::newRow("29 February of a common year") << "29/02/2021";
    QTest::newRow("letters") << "ieri";
}

void TestRequestRegister::invalidReceiptDateIsReported()
{
    QFETCH(QString, typed);
    QTest::mouseClick(child<QPushButton>("Cmd_VAI"), Qt::LeftButton);
    child<QLineEdit>("ADGDTRIC")->setText(typed);
    // The save is refused: Ferr shows the message, and B keeps its receipt date of 2 January 2021
    // from init.
    QTest::mouseClick(child<QPushButton>("cmd_conferma(5)"), Qt::LeftButton);
    QVERIFY(child<QWidget>("Ferr")->isVisible());
    QCOMPARE(child<QLabel>("Lerr")->text(),
             QString("Data RICEZIONE INDAGINE non valida (Doppio click per calendario)"));
    Query q = m_startup->database()->query(
        QStringLiteral("SELECT INDAGINE_DATARIC FROM A_DATIGENERALI WHERE CODICE_UNIVOCO=?"),
        {QStringLiteral("01234567890-B")});
    QVERIFY(q.next());
    QCOMPARE(q.date(QStringLiteral("INDAGINE_DATARIC")), day(2021, 1, 2));
}

void TestRequestRegister::failedSaveIsReported()
{
    // The database refuses every change of the general data.
    QVERIFY(
        !m_startup->database()->exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON A_DATIGENERALI "
                                                    "BEGIN SELECT RAISE(ABORT, 'modifica rifiutata'); END")));
    QTest::mouseClick(child<QPushButton>("Cmd_VAI"), Qt::LeftButton);
    const QString title = child<QPushButton>("Command2")->text();
    child<QLineEdit>("ADG18")->setText(QStringLiteral("Mario Rossi"));
    QTest::mouseClick(child<QPushButton>("cmd_conferma(5)"), Qt::LeftButton);
    QVERIFY(child<QWidget>("Ferr")->isVisible());
    QVERIFY(child<QLabel>("Lerr")->text().startsWith(
        QLatin1String("Errore nella registrazione dei dati dell'indagine: ")));
    QVERIFY(child<QLabel>("Lerr")->text().contains(QLatin1String("modifica rifiutata")));
    // One beep goes with the error, and the list title does not change.
    QCOMPARE(m_dialogs.beeps, 1);
    QCOMPARE(child<QLineEdit>("ADG18")->text(), QString("Mario Rossi")); // the typed text stays
    QCOMPARE(child<QPushButton>("Command2")->text(), title);
}

void TestRequestRegister::treeIgnoresTheSameCaption()
{
    auto* tree = child<QTreeWidget>("Albero");
    // Returns the item with exactly this caption at the given occurrence, searched through every
    // level, or null when there is none.
    const auto node = [&](const QString& caption, int occurrence = 0) {
        return tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive).value(occurrence);
    };
    // Scrolls the item into view and clicks its centre, so the tree's own click handling runs.
    const auto click = [&](QTreeWidgetItem* item) {
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    };
    click(node(QStringLiteral("Soggetti")));
    QVERIFY(!main()->welcomeShowing());
    // Soggetti selects details tab 1, and Dati Generali selects tab 0.
    QCOMPARE(main()->details()->currentIndex(), 1);
    main()->details()->setCurrentIndex(2);
    click(node(QStringLiteral("Soggetti"))); // the same caption: nothing happens
    QCOMPARE(main()->details()->currentIndex(), 2);
    click(node(QStringLiteral("Dati Generali")));
    QCOMPARE(main()->details()->currentIndex(), 0);
    click(node(QStringLiteral("Soggetti")));
    QCOMPARE(main()->details()->currentIndex(), 1);
}

void TestRequestRegister::attachmentsIcon()
{
    // A's folder holds a file and C's folder is empty, while B has no folder; only the file gives
    // the AL icon.
    m_home->writeFile(QStringLiteral("ALLEGATI/INDAGINE_01234567890-A/richiesta.xml"), "<x/>");
    QDir(m_home->path()).mkpath(QStringLiteral("ALLEGATI/INDAGINE_99999999999-C"));
    QTest::mouseClick(child<QPushButton>("Cmd_VAI"), Qt::LeftButton);
    const GridModel* grid = list()->grid();
    QStringList icons;
    for (int r = 0; r < grid->rowCount(); ++r)
        icons << grid->icon(r);
    QCOMPARE(column(QStringLiteral("Codice")),
             QStringList({"01234567890-B", "01234567890-A", "99999999999-C"}));
    QCOMPARE(icons, QStringList({"", "AL", ""}));
}

namespace {

// Requests "01234567890-Nnnn" with summaries "Snnn" and request dates a day apart from 1/1/2022.
void addNumbered(Database& db, int count)
{
    for (int i = 0; i < count; ++i)
        QVERIFY(!db.exec(
            QStringLiteral("INSERT INTO A_DATIGENERALI (CODICE_UNIVOCO, CF_OPERATORE_FINANZIARIO, "
                           "TIPO_RICHIESTA, DATA_RICHIESTA, INDAGINE_SINTESI) VALUES (?, ?, '3', ?, ?)"),
            {QStringLiteral("01234567890-N%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("01234567890"),
             QDate(2022, 1, 1).addDays(i).toString(QStringLiteral("ddMMyyyy")),
             QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0'))}));
}

} // namespace

void TestRequestRegister::rebuildKeepsCurrentSortAndScroll()
{
    // With 60 more requests, the list to answer has 63 rows.
    addNumbered(*m_startup->database(), 60);
    QTest::mouseClick(child<QPushButton>("Cmd_VAI"), Qt::LeftButton);
    const int summary = list()->grid()->columnOf(QStringLiteral("Soggetto Operazione"));
    // Descending by summary puts VERDI at row 0, then S059 down to S000 at rows 1 to 60, then
    // BIANCHI and ALFA SPA. Row 40 is therefore S020, request 01234567890-N020.
    list()->sortByColumn(summary); // descending
    const QString chosen = column(QStringLiteral("Codice")).at(40);
    list()->selectRow(40);
    Q_EMIT list()->rowActivated(40);
    // Row 40 lies below the first screen, so the list has scrolled and scrolled is above 0.
    const int scrolled = list()->verticalScrollBar()->value();
    QVERIFY(scrolled > 0);
    // "Conferma" saves and rebuilds the list.
    QTest::mouseClick(child<QPushButton>("cmd_conferma(0)"), Qt::LeftButton);
    // After the rebuild the same request is current at the same row, with the same sort column,
    // direction and scroll position.
    QCOMPARE(main()->currentRequest(), chosen);
    QCOMPARE(list()->currentRowIndex(), 40);
    QCOMPARE(child<QLineEdit>("ADG1")->text(), chosen);
    QCOMPARE(list()->grid()->markedColumn(), summary);
    QCOMPARE(list()->grid()->mark(), QString("ZA"));
    QCOMPARE(column(QStringLiteral("Soggetto Operazione")).first(), QString("VERDI"));
    QCOMPARE(list()->verticalScrollBar()->value(), scrolled);

    // A request that is gone gives its place to the first row.
    QVERIFY(!m_startup->database()->exec(QStringLiteral("DELETE FROM A_DATIGENERALI WHERE CODICE_UNIVOCO=?"),
                                         {chosen}));
    main()->rebuildList();
    QCOMPARE(main()->currentRequest(), column(QStringLiteral("Codice")).first());
    QCOMPARE(list()->currentRowIndex(), 0);
}

void TestRequestRegister::everyMoveLoadsTheDetails_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("startRow");
    // Each key starts from a row it must move away from: End and PgDn start at the top, Home at
    // row 30 and PgUp at row 40 of the 43 rows.
    QTest::newRow("End") << int(Qt::Key_End) << 0;
    QTest::newRow("Home") << int(Qt::Key_Home) << 30;
    QTest::newRow("PgDn") << int(Qt::Key_PageDown) << 0;
    QTest::newRow("PgUp") << int(Qt::Key_PageUp) << 40;
}

void TestRequestRegister::everyMoveLoadsTheDetails()
{
    QFETCH(int, key);
    QFETCH(int, startRow);
    addNumbered(*m_startup->database(), 40);
    QTest::mouseClick(child<QPushButton>("Cmd_VAI"), Qt::LeftButton);
    list()->selectRow(startRow);
    Q_EMIT list()->rowActivated(startRow);
    list()->setFocus();
    // The key goes to the list itself, and the new current row must be the request whose details
    // are loaded.
    QTest::keyClick(list(), Qt::Key(key));
    const int row = list()->currentRowIndex();
    QVERIFY(row != startRow);
    const QString code = column(QStringLiteral("Codice")).at(row);
    QCOMPARE(main()->currentRequest(), code);
    QCOMPARE(child<QLineEdit>("ADG1")->text(), code);
}

void TestRequestRegister::unconfirmedEditsAreAskedAbout_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("current"); // afterwards
    QTest::addColumn<QString>("stored");  // INDAGINE_RESPONSABILE of the edited request
    // After editing B and pressing Down toward A, one question with Yes, No and Cancel is asked.
    // Yes saves Mario Rossi and moves, No moves without saving, and Cancel keeps B current with
    // the typed text.
    QTest::newRow("Sì saves and moves") << Answer::Yes << "01234567890-A"
                                        << "Mario Rossi";
    QTest::newRow("No drops and moves") << Answer::No << "01234567890-A"
                                        << "";
    QTest::newRow("Annulla stays") << Answer::Cancel << "01234567890-B"
                                   << "";
}

void TestRequestRegister::unconfirmedEditsAreAskedAbout()
{
    QFETCH(Answer, answer);
    QFETCH(QString, current);
    QFETCH(QString, stored);
    QTest::mouseClick(child<QPushButton>("Cmd_VAI"), Qt::LeftButton);
    main()->details()->setCurrentIndex(3);
    child<QLineEdit>("ADG18")->setText(QStringLiteral("Mario Rossi"));
    m_dialogs.answer(answer);
    list()->setFocus();
    QTest::keyClick(list(), Qt::Key_Down);
    QCOMPARE(m_dialogs.texts(), QStringList({"Salvare le modifiche?"}));
    QCOMPARE(m_dialogs.last().buttons, Buttons::YesNoCancel);
    QCOMPARE(main()->currentRequest(), current);
    // The list's current row, not only currentRequest, must agree with the expected request.
    QCOMPARE(column(QStringLiteral("Codice")).at(list()->currentRowIndex()), current);
    QCOMPARE(child<QLineEdit>("ADG1")->text(), current);
    if (answer == Answer::Cancel)
        QCOMPARE(child<QLineEdit>("ADG18")->text(), QString("Mario Rossi"));
    Query q = m_startup->database()->query(
        QStringLiteral("SELECT INDAGINE_RESPONSABILE FROM A_DATIGENERALI WHERE CODICE_UNIVOCO=?"),
        {QStringLiteral("01234567890-B")});
    QVERIFY(q.next());
    QCOMPARE(q.text(QStringLiteral("INDAGINE_RESPONSABILE")), stored);

    // A move without edits asks nothing.
    if (answer != Answer::Cancel) {
        // After Yes or No nothing is left unsaved, so Up back to B asks no second question; after
        // Cancel the edit is still pending, so no move is tried.
        QTest::keyClick(list(), Qt::Key_Up);
        QCOMPARE(m_dialogs.shown.size(), 1);
        QCOMPARE(main()->currentRequest(), QString("01234567890-B"));
    }
}

void TestRequestRegister::addressPlaceholderIsNoAddress()
{
    QTest::mouseClick(child<QPushButton>("Cmd_VAI"), Qt::LeftButton);
    main()->details()->setCurrentIndex(3);
    auto* pec = child<QComboBox>("ADG17");
    // With no saved address the list holds only the placeholder, which can be neither selected nor
    // chosen.
    pec->showPopup();
    QCOMPARE(pec->count(), 1);
    QCOMPARE(pec->itemText(0), QString("Nessuna PEC ancora caricata"));
    auto* items = qobject_cast<QStandardItemModel*>(pec->model());
    QVERIFY(items);
    QVERIFY(!(items->item(0)->flags() & Qt::ItemIsSelectable));
    QVERIFY(!(items->item(0)->flags() & Qt::ItemIsEnabled));
    pec->hidePopup();
    // Even typed, the placeholder is not stored as an address.
    pec->setEditText(QStringLiteral("Nessuna PEC ancora caricata"));
    QTest::mouseClick(child<QPushButton>("cmd_conferma(5)"), Qt::LeftButton);
    Query q = m_startup->database()->query(
        QStringLiteral("SELECT INDAGINE_PEC FROM A_DATIGENERALI WHERE CODICE_UNIVOCO=?"),
        {QStringLiteral("01234567890-B")});
    QVERIFY(q.next());
    QCOMPARE(q.text(QStringLiteral("INDAGINE_PEC")), QString());
}

void TestRequestRegister::validSaveClearsTheErrorAndSaysSo()
{
    QTest::mouseClick(child<QPushButton>("Cmd_VAI"), Qt::LeftButton);
    main()->details()->setCurrentIndex(3);
    auto* received = child<QLineEdit>("ADGDTRIC");
    const QColor normal = received->palette().color(QPalette::Base);
    received->setText(QStringLiteral("31/02/2021"));
    QTest::mouseClick(child<QPushButton>("cmd_conferma(5)"), Qt::LeftButton);
    QVERIFY(child<QWidget>("Ferr")->isVisible());
    // The invalid date turns the field's base red and leaves the status bar empty.
    QCOMPARE(received->palette().color(QPalette::Base), QColor(255, 0, 0));
    QVERIFY(m_frame->statusBar()->currentMessage().isEmpty());

    // 28 February 2021 is valid: the error frame hides, the field gets its normal colour back and
    // the status bar reports the save.
    received->setText(QStringLiteral("28/02/2021"));
    QTest::mouseClick(child<QPushButton>("cmd_conferma(5)"), Qt::LeftButton);
    QVERIFY(!child<QWidget>("Ferr")->isVisible());
    QCOMPARE(received->palette().color(QPalette::Base), normal);
    QCOMPARE(m_frame->statusBar()->currentMessage(), QString("Dati dell'indagine 01234567890-B registrati"));
}

void TestRequestRegister::shortListTakesTheLatest()
{
    // The 205 requests dated from 2022 are newer than A, B and C, whose request date is 15 March
    // 2021. The latest 200 therefore drop those three and N000 to N004, leaving S005 to S204 in
    // summary order.
    addNumbered(*m_startup->database(), 205); // newer than the three of init()
    QTest::mouseClick(child<QPushButton>("Cmd_VAI"), Qt::LeftButton);
    const QStringList summaries = column(QStringLiteral("Soggetto Operazione"));
    QCOMPARE(summaries.size(), 200);
    QCOMPARE(summaries.first(), QString("S005"));
    QCOMPARE(summaries.last(), QString("S204"));
    QCOMPARE(child<QPushButton>("Command2")->text(),
             QString("INDAGINI a cui si deve ancora rispondere -ultime 200 di 208"));
    m_frame->findChild<QAction*>(QStringLiteral("tb_El. Completo"))->trigger();
    // The full list holds all 208 rows, and ALFA SPA sorts before every S entry.
    QCOMPARE(list()->grid()->rowCount(), 208);
    QCOMPARE(column(QStringLiteral("Soggetto Operazione")).first(), QString("ALFA SPA"));
}

void TestRequestRegister::keyboardOnly()
{
    // Keys are sent to the frame, so it must be the active window first.
    m_frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_frame.get()));
    // Enter on the welcome panel presses "Entra"; the list takes the keyboard.
    QTest::keyClick(m_frame.get(), Qt::Key_Return);
    QVERIFY(!main()->welcomeShowing());
    QCOMPARE(QApplication::focusWidget(), list());
    // End moves to the last row, C, and loads its details.
    QTest::keyClick(list(), Qt::Key_End);
    QCOMPARE(child<QLineEdit>("ADG1")->text(), QString("99999999999-C"));

    // Alt+F opens "Funzioni"; Escape closes it.
    QTest::keyClick(m_frame.get(), Qt::Key_F, Qt::AltModifier);
    // QTRY_VERIFY retries until the popup shows or its timeout passes.
    QTRY_VERIFY(QApplication::activePopupWidget());
    QCOMPARE(QApplication::activePopupWidget()->objectName(), QString("Mnu"));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());

    // Canc asks before deleting; Enter would answer No.
    m_dialogs.answer(Answer::No);
    // Delete on the list asks about the current request, and the queued No leaves all three rows.
    QTest::keyClick(list(), Qt::Key_Delete);
    QCOMPARE(m_dialogs.texts(),
             QStringList({"Sei sicuro di voler eliminare la richiesta numero 99999999999-C ?"}));
    QCOMPARE(m_dialogs.last().defaultButton, Answer::No);
    QCOMPARE(list()->grid()->rowCount(), 3);

    // Tab leaves the notes; Ctrl+Tab writes a tab into them.
    main()->details()->setCurrentIndex(3);
    auto* notes = child<QPlainTextEdit>("ADGNOTE");
    notes->setFocus();
    QTest::keyClicks(notes, QStringLiteral("a"));
    QTest::keyClick(notes, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(notes->toPlainText(), QString("a\t"));
    QTest::keyClick(notes, Qt::Key_Tab);
    QVERIFY(!notes->hasFocus());
    QCOMPARE(notes->toPlainText(), QString("a\t"));

    // F1 opens the help, Escape closes it; Ctrl+N loads, Ctrl+Q ends.
    QTest::keyClick(list(), Qt::Key_F1);
    auto* help = m_frame->findChild<QWidget*>(QStringLiteral("HelpViewer"));
    QVERIFY(help);
    QTRY_VERIFY(help->isVisible());
    help->activateWindow();
    // The help is its own window, so it must be active for Escape on helpBrowser to reach it.
    QVERIFY(QTest::qWaitForWindowActive(help));
    QTest::keyClick(help->findChild<QWidget*>(QStringLiteral("helpBrowser")), Qt::Key_Escape);
    QVERIFY(!help->isVisible());
    // Ctrl+N is compared through the platform's New binding, and Ctrl+Q as a fixed sequence.
    QCOMPARE(m_frame->findChild<QAction*>(QStringLiteral("MNU_new"))->shortcut(),
             QKeySequence::keyBindings(QKeySequence::New).value(0));
    QCOMPARE(m_frame->findChild<QAction*>(QStringLiteral("MNU_Esc"))->shortcut(),
             QKeySequence(QStringLiteral("Ctrl+Q")));
}

void TestRequestRegister::summaryOrderIgnoresApostrophesAndHyphens()
{
    Database& db = *m_startup->database();
    // Six more requests without an operator code, all dated 1 January 2022; each code is X- plus
    // the summary.
    for (const char* summary : {"DELL'ACQUA", "D'AMICO", "DELLA", "DAMIANI", "DE-LUCA", "DELUCCHI"})
        QVERIFY(!db.exec(QStringLiteral("INSERT INTO A_DATIGENERALI (CODICE_UNIVOCO, DATA_RICHIESTA, "
                                        "INDAGINE_SINTESI) VALUES (?, '01012022', ?)"),
                         {QStringLiteral("X-") + QString::fromUtf8(summary), QString::fromUtf8(summary)}));
    // With nine rows, the short and the full list both hold all of them, so only the order is
    // compared.
    const QStringList expected{"ALFA SPA",   "BIANCHI", "DAMIANI",  "D'AMICO", "DELLA",
                               "DELL'ACQUA", "DE-LUCA", "DELUCCHI", "VERDI"};
    QTest::mouseClick(child<QPushButton>("Cmd_VAI"), Qt::LeftButton);
    QCOMPARE(column(QStringLiteral("Soggetto Operazione")), expected); // the latest 200
    main()->toggleRowLimit();
    QCOMPARE(column(QStringLiteral("Soggetto Operazione")), expected); // every request
}

void TestRequestRegister::fullListRunsTheListSwitch()
{
    QTest::mouseClick(child<QPushButton>("Cmd_VAI"), Qt::LeftButton);
    auto* tree = child<QTreeWidget>("Albero");
    // Choosing the third child of the first top-level item and tab 2 makes the reset to the top
    // item and tab 0 visible.
    tree->setCurrentItem(tree->topLevelItem(0)->child(2));
    main()->details()->setCurrentIndex(2);
    m_frame->findChild<QAction*>(QStringLiteral("tb_El. Completo"))->trigger();
    QCOMPARE(main()->details()->currentIndex(), 0);
    QCOMPARE(tree->currentItem(), tree->topLevelItem(0));
    QVERIFY(child<QWidget>("FRIC")->isVisible());
    QCOMPARE(child<QPushButton>("Command2")->text(),
             QString("INDAGINI a cui si deve ancora rispondere - 3 - "));
}

void TestRequestRegister::attachmentsNeedARequest()
{
    QTest::mouseClick(child<QPushButton>("CDIA"), Qt::LeftButton);
    // The closed list is shown and then emptied, so after the rebuild no request is current.
    QVERIFY(!m_startup->database()->exec(QStringLiteral("DELETE FROM A_DATIGENERALI")));
    main()->rebuildList();
    QCOMPARE(main()->currentRequest(), QString());
    // The attachments action then only shows a message asking for a request.
    m_frame->findChild<QAction*>(QStringLiteral("tb_Allegati"))->trigger();
    QCOMPARE(m_dialogs.texts(), QStringList({"Selezionare una richiesta"}));
    QCOMPARE(m_dialogs.last().title, QString("Indagine non selezionata"));
}

void TestRequestRegister::reopenWithDeadlines()
{
    // The old frame goes first, so the new one reads the due dates when it is built, welcome panel
    // counts included.
    m_frame.reset();
    Database& db = *m_startup->database();
    // With today 7 March 2026, A is due 1 March, six days past, and B's 10032026 is 10 March,
    // three days ahead. C's term is neither a date nor a count of days, so C has no due date.
    const QList<QPair<QString, QString>> terms{
        {"01234567890-A", "01/03/2026"}, {"01234567890-B", "10032026"}, {"99999999999-C", "da concordare"}};
    for (const auto& [code, term] : terms)
        QVERIFY(
            !db.exec(QStringLiteral("UPDATE A_DATIGENERALI SET TERMINE_RISPOSTA=? WHERE CODICE_UNIVOCO=?"),
                     {term, code}));
    m_frame = std::make_unique<FMDI>(m_startup->settings(), *m_startup->database(), m_dialogs);
    m_frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
}

// Overdue rows red, rows due within five days amber, each saying so in "Scadenza";
// the column sorts by the date; the welcome panel counts both.
void TestRequestRegister::deadlinesInColourAndWords()
{
    reopenWithDeadlines();
    // The welcome panel counts A as overdue and B as due within five days; C is counted in
    // neither.
    QCOMPARE(child<QLabel>("NScadute")->text(), QString("Indagini scadute: 1"));
    QCOMPARE(child<QLabel>("NInScadenza")->text(), QString("Indagini in scadenza entro 5 giorni: 1"));
    QTest::mouseClick(child<QPushButton>("Cmd_VAI"), Qt::LeftButton);
    QCOMPARE(column(QStringLiteral("Codice")),
             QStringList({"01234567890-B", "01234567890-A", "99999999999-C"}));
    QCOMPARE(
        column(QStringLiteral("Scadenza")),
        QStringList({"10/03/2026 - 3 giorni - IN SCADENZA", "01/03/2026 - SCADUTA da 6 giorni", "nessuna"}));
    const GridModel* grid = list()->grid();
    const auto colour = [&](int row) {
        return grid->data(grid->index(row, 1), Qt::BackgroundRole).value<QColor>();
    };
    // The test reads only the background of column 1, and row 2, C, has none.
    QCOMPARE(colour(0), QColor(0xff, 0xd9, 0x8a));
    QCOMPARE(colour(1), QColor(0xf6, 0xb8, 0xb8));
    QVERIFY(!colour(2).isValid());

    const int due = grid->columnOf(QStringLiteral("Scadenza"));
    QVERIFY(!list()->isColumnHidden(due));
    list()->sortByColumn(due); // descending: none first, then the latest
    QCOMPARE(column(QStringLiteral("Codice")),
             QStringList({"99999999999-C", "01234567890-B", "01234567890-A"}));
    // Ascending puts the earliest due date first and no date last.
    list()->sortByColumn(due);
    QCOMPARE(column(QStringLiteral("Codice")),
             QStringList({"01234567890-A", "01234567890-B", "99999999999-C"}));
    QCOMPARE(colour(0), QColor(0xf6, 0xb8, 0xb8)); // the colour follows its row
}

// Enter in the search field lists the requests of every state found, with their
// state; Escape returns to the list that was shown.
void TestRequestRegister::searchFieldAndEscape()
{
    Database& db = *m_startup->database();
    // B and F, in different states, get the same subject code.
    QVERIFY(!db.exec(QStringLiteral("UPDATE A_SOGGETTI SET CF=? WHERE CODICE_UNIVOCO IN (?, ?)"),
                     {QStringLiteral("BNCLGU70B02F205X"), QStringLiteral("01234567890-B"),
                      QStringLiteral("01234567890-F")}));
    m_frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_frame.get()));
    QTest::mouseClick(child<QPushButton>("Cmd_VAI"), Qt::LeftButton);
    const QString title = child<QPushButton>("Command2")->text();
    auto* field = child<QLineEdit>("txtCerca");
    QVERIFY(field && field->isVisible());
    field->setFocus();
    // Typed in lower case, the code still finds both requests, so the match ignores case; the rows
    // span states and show each in Stato.
    QTest::keyClicks(field, QStringLiteral("bnclgu70b02f205x"));
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(column(QStringLiteral("Codice")), QStringList({"01234567890-B", "01234567890-F"}));
    QCOMPARE(column(QStringLiteral("Stato")), QStringList({"DA RISPONDERE", "CHIUSA"}));
    QVERIFY(child<QPushButton>("Command2")->text().contains(QLatin1String("2 indagini trovate")));
    // The first row found becomes current.
    QCOMPARE(main()->currentRequest(), QString("01234567890-B"));

    // Escape also empties the search field.
    QTest::keyClick(list(), Qt::Key_Escape);
    QVERIFY(!main()->searching());
    QCOMPARE(field->text(), QString());
    QCOMPARE(child<QPushButton>("Command2")->text(), title);
    QCOMPARE(list()->grid()->rowCount(), 3);

    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("NESSUNO"));
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(list()->grid()->rowCount(), 0);
    // No match leaves no current request, and Escape in the field itself also brings the three
    // rows back.
    QCOMPARE(main()->currentRequest(), QString());
    QTest::keyClick(field, Qt::Key_Escape);
    QCOMPARE(list()->grid()->rowCount(), 3);
}

// Pictures of the welcome panel and the list with the due dates, and of a search,
// for a person to look at (VESPO_SCREENS names the folder).
void TestRequestRegister::deadlineScreenshots()
{
    const QString folder = qEnvironmentVariable("VESPO_SCREENS");
    // Without the variable the test is skipped, so ordinary runs write no pictures.
    if (folder.isEmpty())
        QSKIP("VESPO_SCREENS non impostata: nessuna immagine");
    reopenWithDeadlines();
    // A fixed 1366 by 768 size keeps the pictures alike from run to run.
    m_frame->resize(1366, 768);
    QVERIFY(m_frame->grab().save(folder + QStringLiteral("/FINI_scadenze.png")));
    QTest::mouseClick(child<QPushButton>("Cmd_VAI"), Qt::LeftButton);
    // Selecting row 2, C, keeps the selection highlight off the two coloured rows, B and A.
    list()->selectRow(2); // both coloured rows unselected
    QVERIFY(m_frame->grab().save(folder + QStringLiteral("/LVric_scadenze.png")));
    auto* field = child<QLineEdit>("txtCerca");
    QTest::keyClicks(field, QStringLiteral("rossi"));
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(m_frame->grab().save(folder + QStringLiteral("/LVric_ricerca.png")));
}

QTEST_MAIN(TestRequestRegister)
#include "test_request_register.moc"
