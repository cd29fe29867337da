/*
 * Drives the accounts tab and the transactions tab through a ResponseTabFixture with clicks and
 * keystrokes, then checks the database rows and dialogs that result. Widgets are found by object
 * name through field. fill uses field to type a semicolon-separated list of assignments, while
 * click and choose press buttons and walk combo boxes. init gives each test a fresh fixture, or
 * skips the test when the backend cannot be reached. cleanup requires the fixture's count of
 * unscripted dialogs to be zero. Dialog answers are queued on the fixture before the click that
 * raises the dialogs.
 */
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QtTest>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QToolButton>

#include "AccountLinkRepository.h"
#include "AccountRepository.h"
#include "AccountTransactionRepository.h"
#include "Conversions.h"
#include "FDivisa.h"
#include "GridView.h"
#include "HelpViewer.h"
#include "ResponseTabFixture.h"
#include "TabOperazioni.h"
#include "TabRapporti.h"

using namespace vespo;
using namespace vespo::test;

namespace {

// Account number that every test stores and expects the tabs to show.
const QString account = QStringLiteral("C/C 1000");

// Logs a warning and returns null when no child of that name and type exists, so a renamed widget
// shows up in the test output.
template <typename W = QLineEdit> W* field(QWidget* tab, const QString& name)
{
    auto* w = tab->findChild<W*>(name);
    if (!w)
        qWarning("no widget %s", qPrintable(name));
    return w;
}

void click(QWidget* tab, const QString& name)
{
    QTest::mouseClick(field<QPushButton>(tab, name), Qt::LeftButton);
}

// Chooses the first list entry that begins with the prefix with the arrow keys (typed
// letters would join those typed a moment before in the list's search).
void choose(QWidget* tab, const QString& name, const QString& prefix)
{
    auto* combo = field<QComboBox>(tab, name);
    const int target = combo->findText(prefix, Qt::MatchStartsWith);
    QVERIFY(target >= 0);
    // Each arrow key moves the current index one place, and the direction is chosen again on every
    // pass, so the loop stops exactly on the first entry that matches.
    while (combo->currentIndex() != target)
        QTest::keyClick(combo, combo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
}

// "field=value;..." typed into the tab's fields; the type lists are chosen by prefix.
void fill(QWidget* tab, const QString& values)
{
    // Pairs are applied left to right, so a later assignment to the same field overrides an
    // earlier one; accountChecks relies on this to spoil one value of goodAccount. A pair with no
    // '=' uses its whole text as both name and value, because left and mid with index -1 return
    // the whole string.
    for (const QString& pair : values.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype at = pair.indexOf(QLatin1Char('='));
        const QString name = pair.left(at);
        const QString value = pair.mid(at + 1);
        // Names starting with cmb( are combo boxes chosen by prefix, and names starting with
        // FDivisa are currency pickers given a code. Every other name is a line edit.
        if (name.startsWith(QLatin1String("cmb(")))
            choose(tab, name, value);
        else if (name.startsWith(QLatin1String("FDivisa")))
            field<FDivisa>(tab, name)->setCode(value);
        else
            field(tab, name)->setText(value);
    }
}

// A complete, valid account; each accountChecks row adds one change that spoils a single field.
const QString goodAccount =
    QStringLiteral("trap(1)=C/C 1000;cmb(2)=Altro;trap(5)=01012020;trap(9)=01/01/2024;"
                   "trap(11)=1000;trap(12)=+;trap(13)=31/12/2024;trap(15)=2500,5;"
                   "trap(16)=-");

// The day is padded to two digits, so day 5 becomes 05 in both dates. The amount is typed as
// given, with a comma as decimal mark.
QString transactionValues(int day, const QString& amount)
{
    return QStringLiteral("tope(1)=%1/03/2024;tope(2)=%1/03/2024;tope(4)=%2;tope(5)=+;cmb(3)=Bon;"
                          "tope(10)=Bonifico;tope(7)=RSSMRA80A01H501U")
        .arg(day, 2, 10, QLatin1Char('0'))
        .arg(amount);
}

// Counts the mouse presses the application sees.
class MouseCounter : public QObject
{
  public:
    // Public so the test can read it after removing the filter.
    int presses = 0;

  protected:
    // Counts double clicks as well. Always passes the event on through the base class, which lets
    // it through, so counting does not change what the widgets receive.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            ++presses;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class AccountTabsTest : public QObject
{
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void accountChecks_data();
    void accountChecks();
    void accountSaved();
    void accountDeleted_data();
    void accountDeleted();
    void accountRefused();
    void accountHelp();
    void accountKeyboardOrder();
    void transactionsNumbered();
    void jointAccount();
    void keyboardOnly();
    void transactionRefused();
    void importOpensOnTheAccount();
    void screens();

  private:
    TabRapporti* accounts();
    TabOperazioni* transactions();
    void storeAccount(const QString& fiscalCode, const QString& vatNumber);
    int stored(const QString& table) const;

    std::unique_ptr<ResponseTabFixture> m_f;
};

void AccountTabsTest::init()
{
    // Skips before the fixture exists, so cleanup then finds m_f null and checks nothing.
    VESPO_REQUIRE_BACKEND();
    m_f = std::make_unique<ResponseTabFixture>();
    QVERIFY(m_f->ready());
}

void AccountTabsTest::cleanup()
{
    // Requires that no dialog appeared beyond the scripted ones. The fixture is then destroyed so
    // the next test starts with a new one.
    if (m_f)
        QCOMPARE(m_f->dialogs.unscripted, 0);
    m_f.reset();
}

TabRapporti* AccountTabsTest::accounts()
{
    // loadList reads the list from the database, so anything stored before this call shows in the
    // tab that is returned.
    auto* tab = m_f->host<TabRapporti>();
    tab->loadList();
    return tab;
}

TabOperazioni* AccountTabsTest::transactions()
{
    // The subject's account is stored and selected before the tab is hosted and loaded, so the
    // transaction list opens on that account.
    storeAccount(ResponseTabFixture::fiscalCode(), QString());
    m_f->selection.account = account;
    auto* tab = m_f->host<TabOperazioni>();
    tab->loadList();
    return tab;
}

void AccountTabsTest::storeAccount(const QString& fiscalCode, const QString& vatNumber)
{
    // Kind 99 is the code that choosing the Altro type puts in trap(2) in accountSaved. upsert's
    // result is false on success, hence the negated check.
    Account a;
    a.request = ResponseTabFixture::request();
    a.fiscalCode = fiscalCode;
    a.vatNumber = vatNumber;
    a.number = account;
    a.kind = QStringLiteral("99");
    QVERIFY(!AccountRepository(*m_f->database).upsert(a));
}

int AccountTabsTest::stored(const QString& table) const
{
    // The table names come from this test only.
    return m_f->rows(QStringLiteral("SELECT COUNT(*) FROM ") + table).value(0).toInt();
}

// Each row spoils one field of goodAccount and names the field the error must point at. Row 6 sets
// a change date with no description, so the error lands on the description field rather than on
// the date.
void AccountTabsTest::accountChecks_data()
{
    QTest::addColumn<QString>("changes");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("message");
    QTest::newRow("1") << "trap(1)="
                       << "trap(1)"
                       << "Indicare il Numero del  Rapporto";
    QTest::newRow("2") << "trap(2)="
                       << "trap(2)"
                       << "Indicare il Tipo Rapporto";
    QTest::newRow("3") << "trap(5)="
                       << "trap(5)"
                       << "Data ACCENSIONE rapporto non valida (Doppio click per calendario)";
    QTest::newRow("4") << "trap(6)=31/04/2021"
                       << "trap(6)"
                       << "Data ESTINZIONE rapporto non valida (Doppio click per calendario)";
    QTest::newRow("5") << "trap(7)=12345"
                       << "trap(7)"
                       << "Data VARIAZIONE rapporto non valida (Doppio click per calendario)";
    QTest::newRow("6") << "trap(7)=010624"
                       << "trap(8)"
                       << "Indicare la descrizione della variazione del rapporto";
    QTest::newRow("7") << "trap(9)="
                       << "trap(9)"
                       << "Data contabile SALDO INIZIALE non valida (Doppio click per calendario)";
    QTest::newRow("8") << "trap(11)=abc"
                       << "trap(11)"
                       << "Importo SALDO INIZIALE non valido";
    QTest::newRow("9") << "trap(12)=*"
                       << "trap(12)"
                       << "Segno SALDO INIZIALE non valido (indicare + oppure -)";
    QTest::newRow("10") << "trap(13)=01/13/2024"
                        << "trap(13)"
                        << "Data contabile SALDO FINALE non valida (Doppio click per calendario)";
    QTest::newRow("11") << "trap(15)="
                        << "trap(15)"
                        << "Importo SALDO FINALE non valido";
    QTest::newRow("12") << "trap(16)="
                        << "trap(16)"
                        << "Segno SALDO FINALE non valido (indicare + oppure -)";
}

void AccountTabsTest::accountChecks()
{
    QFETCH(QString, changes);
    QFETCH(QString, field);
    QFETCH(QString, message);
    TabRapporti* tab = accounts();
    // cmd(5) starts adding and cmd(7) saves. When a check fails, the error panel names the field,
    // the tab stays in adding mode, nothing is written and no dialog appears.
    click(tab, "cmd(5)");
    QVERIFY(tab->adding());
    fill(tab, goodAccount + QLatin1Char(';') + changes);
    click(tab, "cmd(7)");

    QCOMPARE(m_f->errors->message(), message);
    QVERIFY(m_f->errors->isVisible());
    QVERIFY(m_f->errors->field());
    QCOMPARE(m_f->errors->field()->objectName(), field);
    QVERIFY(tab->adding());
    QCOMPARE(stored("B_RAPPORTI"), 0);
    QVERIFY(m_f->dialogs.shown.isEmpty());
}

void AccountTabsTest::accountSaved()
{
    TabRapporti* tab = accounts();
    QVERIFY(!field(tab, "trap(1)")->isVisible()); // no account yet: the fields hide
    QVERIFY(!tab->button(7)->isVisible());
    click(tab, "cmd(5)");
    // The second currency picker starts at EUR when adding.
    QCOMPARE(field<FDivisa>(tab, "FDivisa2")->value(), QStringLiteral("EUR"));
    // The first and third pickers are emptied, yet the saved account and its closing balance both
    // carry EUR. A description with no change date is accepted, and the change date stays zero.
    fill(tab, goodAccount + QStringLiteral(";FDivisa1=;FDivisa3=;trap(8)=descrizione senza data"));
    QCOMPARE(field(tab, "trap(2)")->text(), QStringLiteral("99"));
    QCOMPARE(field(tab, "trap(19)")->text(), QStringLiteral("Altro rapporto")); // the type names the account
    click(tab, "cmd(7)");

    QVERIFY2(!m_f->errors->isVisible(), qPrintable(m_f->errors->message()));
    QCOMPARE(m_f->dialogs.last().text, QStringLiteral("    Dati aggiornati          "));
    QCOMPARE(m_f->dialogs.last().title, QStringLiteral("Conferma"));
    const auto saved =
        AccountRepository(*m_f->database)
            .load({{ResponseTabFixture::request(), ResponseTabFixture::fiscalCode(), ""}, account});
    QVERIFY(saved.value);
    const Account& a = *saved.value;
    QCOMPARE(a.currency, QStringLiteral("EUR"));
    QCOMPARE(a.closing.currency, QStringLiteral("EUR"));
    QCOMPARE(a.branch, QStringLiteral("00000"));
    QCOMPARE(a.opened.date(), QDate(2020, 1, 1));
    QVERIFY(conv::isZeroDate(a.closed));
    QVERIFY(conv::isZeroDate(a.changed));
    QCOMPARE(a.closing.amount, std::optional<double>(2500.5));
    QCOMPARE(a.furtherAmount, std::optional<double>(0.0));
    // Saving also updates the general-data header; its last column becomes 1 once an account
    // exists.
    QCOMPARE(m_f->rows("SELECT DATA_RISPOSTA, DTRIS, NUMERO_PROGRESSIVO, NUMERO_TOTALE, ESISTONO_RAPPORTI "
                       "FROM A_DATIGENERALI"),
             QStringList{"05/03/2024|20240305|7|1|1"});

    // The list shows the account again, selected and loaded.
    QVERIFY(!tab->adding());
    QCOMPARE(m_f->selection.account, account);
    // Amounts come back with a dot as thousands separator and two decimals, so 2500,5 shows as
    // 2.500,50.
    QCOMPARE(field<GridView>(tab, "LVRrap")->selectedValues({"Numero", "Saldo_Finale"}),
             (QStringList{account, "2.500,50"}));
    QCOMPARE(field(tab, "trap(6)")->text(), QString());
    QCOMPARE(field(tab, "trap(15)")->text(), QStringLiteral("2.500,50"));
    QCOMPARE(field(tab, "trap(17)")->text(), QStringLiteral("0,00"));
    QCOMPARE(field<QComboBox>(tab, "cmb(2)")->currentText(), QStringLiteral("Altro rapporto"));
    QCOMPARE(tab->typeCode(), QStringLiteral("99"));
    QVERIFY(field(tab, "trap(1)")->isVisible());
    QVERIFY(tab->button(7)->isVisible());
}

void AccountTabsTest::accountDeleted_data()
{
    QTest::addColumn<bool>("joint");      // another subject holds the same number
    QTest::addColumn<bool>("dependents"); // transactions and a link hang on the account
    QTest::addColumn<QString>("answers"); // to the delete question and to the one about the rows
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("left"); // accounts, transactions, links left
    // Answering No to the first question keeps everything. An account with no dependents goes
    // after a single Yes. With dependents, a second question lists them and its answer decides. In
    // the joint case the question counts only the link, and the account and link go while both
    // transactions stay.
    QTest::newRow("no") << false << true << "No"
                        << ""
                        << "1 2 1";
    QTest::newRow("alone") << false << false << "Yes"
                           << ""
                           << "0 0 0";
    QTest::newRow("with rows, yes") << false << true << "Yes,Yes"
                                    << "Questo rapporto ha 2 operazioni e 1 collegamento."
                                    << "0 0 0";
    QTest::newRow("with rows, no") << false << true << "Yes,No"
                                   << "Questo rapporto ha 2 operazioni e 1 collegamento."
                                   << "1 2 1";
    QTest::newRow("joint account") << true << true << "Yes,Yes"
                                   << "Questo rapporto ha 1 collegamento."
                                   << "0 2 0";
}

void AccountTabsTest::accountDeleted()
{
    QFETCH(bool, joint);
    QFETCH(bool, dependents);
    QFETCH(QString, answers);
    QFETCH(QString, question);
    QFETCH(QString, left);
    const QString request = ResponseTabFixture::request();
    storeAccount(ResponseTabFixture::fiscalCode(), QString());
    if (joint)
        storeAccount(QStringLiteral("BNCLRA75C41F205X"), QString());
    if (dependents) {
        AccountTransactionRepository transactions(*m_f->database);
        AccountTransaction t;
        t.request = request;
        t.fiscalCode = ResponseTabFixture::fiscalCode();
        t.account = account;
        QCOMPARE(transactions.add(t).number, 1);
        QCOMPARE(transactions.add(t).number, 2);
        AccountLink l;
        l.request = request;
        l.fiscalCode = ResponseTabFixture::fiscalCode();
        l.account = account;
        l.number = 1;
        QVERIFY(!AccountLinkRepository(*m_f->database).upsert(l));
    }
    TabRapporti* tab = accounts();
    QCOMPARE(m_f->selection.account, account);
    // Answers are queued before the click, in the order the questions will come.
    const QStringList given = answers.split(QLatin1Char(','));
    for (const QString& a : given)
        m_f->dialogs.answer(a == QLatin1String("Yes") ? Answer::Yes : Answer::No);
    click(tab, "cmd(6)");

    QCOMPARE(m_f->dialogs.shown.first().text,
             QStringLiteral("Sei sicuro di voler cancellare questo rapporto?"));
    // Exactly one dialog must appear for each queued answer, so a second question that shows up
    // when it should not, or fails to show up, fails here.
    QCOMPARE(m_f->dialogs.shown.size(), given.size());
    if (!question.isEmpty()) {
        // The question about dependents defaults to No.
        QVERIFY2(m_f->dialogs.last().text.startsWith(question), qPrintable(m_f->dialogs.last().text));
        QCOMPARE(m_f->dialogs.last().defaultButton, Answer::No);
    }
    // Accounts are counted for this subject only, so the other holder's row in the joint case is
    // left out.
    const QString counts =
        QStringLiteral("%1 %2 %3")
            .arg(m_f->rows("SELECT COUNT(*) FROM B_RAPPORTI WHERE CF=?", {ResponseTabFixture::fiscalCode()})
                     .value(0))
            .arg(stored("B_OPERAZIONI"))
            .arg(stored("B_COLLEGAMENTI"));
    QCOMPARE(counts, left);
    // The header flag reads 0 in every row of the data, including those where the account stays.
    QCOMPARE(m_f->rows("SELECT ESISTONO_RAPPORTI FROM A_DATIGENERALI"), QStringList{"0"});
}

void AccountTabsTest::accountRefused()
{
    TabRapporti* tab = accounts();
    // Updates of the header table are refused, so the save fails after the account row has been
    // inserted.
    QVERIFY(m_f->refuse("A_DATIGENERALI", "UPDATE"));
    click(tab, "cmd(5)");
    fill(tab, goodAccount);
    click(tab, "cmd(7)");

    QCOMPARE(m_f->dialogs.shown.size(), 1);
    QCOMPARE(m_f->dialogs.last().title, QStringLiteral("Errore salvataggio rapporto"));
    QVERIFY2(m_f->dialogs.last().text.contains("scrittura rifiutata"), qPrintable(m_f->dialogs.last().text));
    // The account row was written before the header: it went with the refusal.
    QCOMPARE(stored("B_RAPPORTI"), 0);
    QCOMPARE(m_f->rows("SELECT ESISTONO_RAPPORTI FROM A_DATIGENERALI"), QStringList{"0"});
    // The tab stays in adding mode with the typed number kept, so the user can try again.
    QVERIFY(tab->adding());
    QCOMPARE(field(tab, "trap(1)")->text(), account);
}

void AccountTabsTest::accountHelp()
{
    TabRapporti* tab = accounts();
    QTest::mouseClick(field<QToolButton>(tab, "HelpRap"), Qt::LeftButton);
    auto* help = tab->findChild<HelpViewer*>();
    QVERIFY(help);
    QVERIFY(help->isVisible());
    // The help viewer opens as a child of the tab, showing the page for this tab.
    QCOMPARE(help->findChild<QTextBrowser*>()->source().fileName(), QStringLiteral("4304.html"));
    help->close();
}

void AccountTabsTest::accountKeyboardOrder()
{
    TabRapporti* tab = accounts();
    // Key clicks go to the focus widget, which only exists once the window is active.
    QApplication::setActiveWindow(&m_f->window);
    QVERIFY(QTest::qWaitForWindowActive(&m_f->window));
    field<GridView>(tab, "LVRrap")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert); // Aggiungi
    QVERIFY(tab->adding());
    QStringList visited;
    // Return moves focus to the next field; 19 presses visit every field of the form in order.
    for (int i = 0; i < 19; ++i) {
        const QWidget* here = QApplication::focusWidget();
        // The code box of a currency picker is named by its picker.
        visited << (here->objectName() == QLatin1String("Tdivcod") ? here->parentWidget()->objectName()
                                                                   : here->objectName());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    QCOMPARE(visited,
             (QStringList{"trap(1)", "cmb(2)", "FDivisa1", "trap(4)", "trap(5)", "trap(6)", "trap(7)",
                          "trap(8)", "trap(9)", "FDivisa2", "trap(11)", "trap(12)", "trap(13)", "FDivisa3",
                          "trap(15)", "trap(16)", "trap(17)", "trap(18)", "trap(19)"}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); // Annulla
    QVERIFY(!tab->adding());
}

void AccountTabsTest::transactionsNumbered()
{
    TabOperazioni* tab = transactions();
    auto* list = field<GridView>(tab, "LVRope");
    for (int n = 1; n <= 3; ++n) {
        // cmd(9) adds, cmd(11) saves and cmd(10) deletes. An amount typed as 200,5 comes back as
        // 200,50.
        click(tab, "cmd(9)");
        QCOMPARE(field(tab, "tope(0)")->text(), QString::number(n)); // the next number shows while adding
        fill(tab, transactionValues(n, QStringLiteral("%1,5").arg(n * 100)));
        click(tab, "cmd(11)");
        QVERIFY2(!tab->adding(), qPrintable(m_f->errors->message()));
        // The saved transaction is selected in the reloaded list and loaded.
        QCOMPARE(list->selectedValues({"Num"}), QStringList{QString::number(n)});
        QCOMPARE(field(tab, "tope(0)")->text(), QString::number(n));
        QCOMPARE(field(tab, "tope(4)")->text(), QStringLiteral("%1,50").arg(n * 100));
    }
    QVERIFY(m_f->dialogs.shown.isEmpty()); // no message on success
    QCOMPARE(m_f->rows("SELECT PROG_OPE FROM B_OPERAZIONI ORDER BY PROG_OPE"), (QStringList{"1", "2", "3"}));

    // The delete acts on the selected row, which is the last one saved, leaving 1 and 2.
    m_f->dialogs.answer(Answer::Yes);
    click(tab, "cmd(10)");
    QCOMPARE(m_f->dialogs.last().text, QStringLiteral("Sei sicuro di voler cancellare questa operazione?"));
    QCOMPARE(m_f->rows("SELECT PROG_OPE FROM B_OPERAZIONI ORDER BY PROG_OPE"), (QStringList{"1", "2"}));
    QCOMPARE(list->grid()->rowCount(), 2);

    click(tab, "cmd(9)");
    // With 1 and 2 left, the next number is 3 again, and the row saved next carries it.
    QCOMPARE(field(tab, "tope(0)")->text(), QStringLiteral("3"));
    fill(tab, transactionValues(9, QStringLiteral("9")));
    click(tab, "cmd(11)");
    QCOMPARE(m_f->rows("SELECT PROG_OPE, IMPORTO FROM B_OPERAZIONI WHERE PROG_OPE=3"), QStringList{"3|9"});
}

void AccountTabsTest::jointAccount()
{
    // Another subject holds an account of the same number, with a transaction of its own.
    const QString other = QStringLiteral("BNCLRA75C41F205X");
    // The other subject holds the same account number, with transaction 1.
    storeAccount(other, QString());
    AccountTransaction theirs;
    theirs.request = ResponseTabFixture::request();
    theirs.fiscalCode = other;
    theirs.account = account;
    theirs.description = QStringLiteral("loro");
    QCOMPARE(AccountTransactionRepository(*m_f->database).add(theirs).number, 1);

    TabOperazioni* tab = transactions();
    QCOMPARE(field(tab, "tope(10)")->text(), QStringLiteral("loro")); // the joint account's row shows
    click(tab, "cmd(9)");
    QCOMPARE(field(tab, "tope(0)")->text(), QStringLiteral("2")); // and numbering runs over both
    fill(tab, transactionValues(1, QStringLiteral("1")));
    click(tab, "cmd(11)");
    QCOMPARE(m_f->rows("SELECT PROG_OPE, CF FROM B_OPERAZIONI ORDER BY PROG_OPE"),
             (QStringList{"1|" + other, "2|" + ResponseTabFixture::fiscalCode()}));

    // Editing the other subject's row changes that row, not a copy under this subject.
    field<GridView>(tab, "LVRope")->selectRow(0);
    // Row 0 is selected and its activation signal emitted so the tab loads that row for editing.
    Q_EMIT field<GridView>(tab, "LVRope")->rowActivated(0);
    fill(tab, transactionValues(2, QStringLiteral("2")) + QStringLiteral(";FDivisa4=USD"));
    click(tab, "cmd(11)");
    // Only row 1 changes: its amount becomes 2 and its currency USD, while row 2 keeps EUR.
    QCOMPARE(m_f->rows("SELECT PROG_OPE, CF, IMPORTO, DIVISA FROM B_OPERAZIONI ORDER BY PROG_OPE"),
             (QStringList{"1|" + other + "|2|USD", "2|" + ResponseTabFixture::fiscalCode() + "|1|EUR"}));
    // Reopened and saved again, it keeps its currency.
    QCOMPARE(field<FDivisa>(tab, "FDivisa4")->value(), QStringLiteral("USD"));
    click(tab, "cmd(11)");
    QCOMPARE(m_f->rows("SELECT DIVISA FROM B_OPERAZIONI WHERE PROG_OPE=1"), QStringList{"USD"});

    // And the delete removes the row shown.
    m_f->dialogs.answer(Answer::Yes);
    click(tab, "cmd(10)");
    QCOMPARE(m_f->rows("SELECT PROG_OPE, CF FROM B_OPERAZIONI"),
             QStringList{"2|" + ResponseTabFixture::fiscalCode()});
}

void AccountTabsTest::keyboardOnly()
{
    TabOperazioni* tab = transactions();
    QApplication::setActiveWindow(&m_f->window);
    QVERIFY(QTest::qWaitForWindowActive(&m_f->window));
    // A filter on the application object sees mouse events for every widget, so any press during
    // the entry adds to presses.
    MouseCounter mouse;
    qApp->installEventFilter(&mouse);
    field<GridView>(tab, "LVRope")->setFocus();
    const auto here = [] { return QApplication::focusWidget(); };
    const auto type = [&](const QString& text) { QTest::keyClicks(here(), text); };
    const auto enter = [&] { QTest::keyClick(here(), Qt::Key_Return); };

    QTest::keyClick(here(), Qt::Key_Insert); // Aggiungi
    QVERIFY(tab->adding());
    QCOMPARE(here(), field(tab, "tope(1)"));
    type("05032024");
    enter();
    QCOMPARE(here(), field(tab, "tope(2)"));
    QCOMPARE(field(tab, "tope(7)")->text(),
             ResponseTabFixture::fiscalCode()); // the executor from the subject
    // The second date is typed with a two-digit year and is saved with the full year.
    type("050324");
    enter();
    // Focus reaches the currency picker's code box; Return accepts the value already there, which
    // is saved as EUR.
    QCOMPARE(here()->objectName(), QStringLiteral("Tdivcod"));
    enter();
    QCOMPARE(here(), field(tab, "tope(4)"));
    type("1234,5");
    enter();
    // Leaving the amount field reformats it, and the sign field already holds +.
    QCOMPARE(field(tab, "tope(4)")->text(), QStringLiteral("1.234,50"));
    QCOMPARE(here(), field(tab, "tope(5)"));
    QCOMPARE(field(tab, "tope(5)")->text(), QStringLiteral("+"));
    enter();
    QCOMPARE(here(), field<QComboBox>(tab, "cmb(3)"));
    // Typed letters select the matching combo entry, whose code then appears in tope(6).
    type("Ver");
    QCOMPARE(field(tab, "tope(6)")->text(), QStringLiteral("002"));
    enter();
    QCOMPARE(here(), field(tab, "tope(10)"));
    type("Versamento allo sportello");
    QTest::keyClick(here(), Qt::Key_Return, Qt::ControlModifier); // Conferma

    QVERIFY2(!tab->adding(), qPrintable(m_f->errors->message()));
    qApp->removeEventFilter(&mouse);
    // No mouse press reached any widget during the whole entry.
    QCOMPARE(mouse.presses, 0);
    const auto saved =
        AccountTransactionRepository(*m_f->database).load(ResponseTabFixture::request(), account, 1);
    QVERIFY(saved.value);
    const AccountTransaction& t = *saved.value;
    QCOMPARE(t.bookingDate.date(), QDate(2024, 3, 5));
    QCOMPARE(t.valueDate.date(), QDate(2024, 3, 5));
    QCOMPARE(t.amount, std::optional<double>(1234.5));
    QCOMPARE(t.sign, QStringLiteral("+"));
    QCOMPARE(t.currency, QStringLiteral("EUR"));
    QCOMPARE(t.kind, QStringLiteral("002"));
    QCOMPARE(t.description, QStringLiteral("Versamento allo sportello"));
    QCOMPARE(t.executorSurname, QStringLiteral("ROSSI"));
    QCOMPARE(t.extraAccountCode, QStringLiteral("1"));

    // The next one starts from the keyboard too.
    QTest::keyClick(here(), Qt::Key_Insert);
    QVERIFY(tab->adding());
    QCOMPARE(field(tab, "tope(0)")->text(), QStringLiteral("2"));
    QTest::keyClick(here(), Qt::Key_Escape); // Annulla
    QVERIFY(!tab->adding());
}

void AccountTabsTest::transactionRefused()
{
    TabOperazioni* tab = transactions();
    // Inserts into the transaction table are refused. Saving then shows one error dialog and
    // leaves the form in adding mode with its number unchanged.
    QVERIFY(m_f->refuse("B_OPERAZIONI", "INSERT"));
    click(tab, "cmd(9)");
    fill(tab, transactionValues(1, QStringLiteral("10")));
    click(tab, "cmd(11)");
    QCOMPARE(m_f->dialogs.shown.size(), 1);
    QCOMPARE(m_f->dialogs.last().title, QStringLiteral("Errore salvataggio operazione"));
    QVERIFY2(m_f->dialogs.last().text.contains("scrittura rifiutata"), qPrintable(m_f->dialogs.last().text));
    QCOMPARE(stored("B_OPERAZIONI"), 0);
    QVERIFY(tab->adding());
    QCOMPARE(field(tab, "tope(0)")->text(), QStringLiteral("1"));
}

// PNGs of both tabs, filled and while adding, into the folder VESPO_SCREENS names.
void AccountTabsTest::importOpensOnTheAccount()
{
    // The timer is queued before the click. The import screen opens as the active modal widget,
    // and the timer, run while it is open, reads its account field and rejects it so the click
    // returns. shownAccount is captured by reference and checked after the click.
    TabOperazioni* tab = transactions();
    auto* button = field<QPushButton>(tab, "ImportExcel");
    QVERIFY(button->isEnabled());
    QString shownAccount;
    QTimer::singleShot(0, this, [&shownAccount] {
        auto* screen = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(screen);
        QCOMPARE(screen->objectName(), QStringLiteral("FImport"));
        if (auto* account = screen->findChild<QLineEdit*>(QStringLiteral("nrap")))
            shownAccount = account->text();
        screen->reject();
    });
    button->click();
    QCOMPARE(shownAccount, account);
}

void AccountTabsTest::screens()
{
    // Skipped unless the variable names a folder for the images.
    const QString folder = qEnvironmentVariable("VESPO_SCREENS");
    if (folder.isEmpty())
        QSKIP("VESPO_SCREENS non impostata: nessuna immagine");
    TabRapporti* accountsTab = accounts();
    // The workspace shares the frame's width with the request tree.
    QVERIFY2(accountsTab->minimumSizeHint().width() <= 1000,
             qPrintable(QString::number(accountsTab->minimumSizeHint().width())));
    click(accountsTab, "cmd(5)");
    fill(accountsTab,
         goodAccount + QStringLiteral(";trap(4)=12345;trap(7)=01/06/2024;trap(8)=Cambio intestazione"
                                      ";trap(17)=100;trap(18)=+"));
    QVERIFY(m_f->window.grab().save(folder + QStringLiteral("/rapporti_aggiunta.png")));
    click(accountsTab, "cmd(7)");
    QVERIFY(m_f->window.grab().save(folder + QStringLiteral("/rapporti.png")));
    delete accountsTab;

    auto* tab = m_f->host<TabOperazioni>();
    tab->loadList();
    QVERIFY2(tab->minimumSizeHint().width() <= 1000,
             qPrintable(QString::number(tab->minimumSizeHint().width())));
    // Four saved transactions give the list rows to show in the image.
    for (int n = 1; n <= 4; ++n) {
        click(tab, "cmd(9)");
        fill(tab, transactionValues(n, QStringLiteral("%1,25").arg(n * 1000)));
        click(tab, "cmd(11)");
    }
    QVERIFY(m_f->window.grab().save(folder + QStringLiteral("/operazioni.png")));
    click(tab, "cmd(9)");
    QVERIFY(m_f->window.grab().save(folder + QStringLiteral("/operazioni_aggiunta.png")));
    // The currency list opens over the fields below its box.
    auto* currency = field<FDivisa>(tab, "FDivisa4");
    // The arrow button inside the picker opens its list, and isListOpen confirms it before the
    // grab.
    QTest::mouseClick(currency->findChild<QToolButton*>("frecciagiu"), Qt::LeftButton);
    QVERIFY(currency->isListOpen());
    QVERIFY(m_f->window.grab().save(folder + QStringLiteral("/operazioni_divisa.png")));
}

// Generates main, which creates the application object and runs each private slot as a test, with
// init before each one and cleanup after.
QTEST_MAIN(AccountTabsTest)
#include "test_account_tabs.moc"
