/*
 * Drives the workspace's data-entry widgets through synthetic mouse, key and focus events and
 * checks what they show and write back. The widgets covered are the FCale date picker and its
 * CalendarButtons, the FDivisa currency drop-down, the ErrorBar, field rules run on focus loss,
 * code lists loaded from the database, and the municipality combos with their shared loader.
 * initTestCase installs one test home and database and seeds two code tables. Before every test
 * function, and before every row of a data-driven one, init builds a fresh Harness window; cleanup
 * destroys it afterwards. Most checks are table driven: a _data slot adds rows that the matching
 * slot reads through QFETCH and QTEST.
 */
#include <QtTest>

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStringListModel>
#include <QToolButton>
#include <QTreeWidget>

#include "CalendarButton.h"
#include "CodeListBinding.h"
#include "CurrencyList.h"
#include "DebugLog.h"
#include "EntryFieldRules.h"
#include "ErrorBar.h"
#include "FCale.h"
#include "FDivisa.h"
#include "MunicipalityCombo.h"
#include "MunicipalityListLoader.h"
#include "ScriptedDialogs.h"
#include "TestHome.h"

using namespace vespo;
using namespace vespo::test;

namespace {

// A stand-in for the response workspace: the fields, lists and buttons the
// field checks and look-ups act on, under their object names.
class Harness : public QWidget
{
  public:
    // Makes one line edit per workspace field name, stacked in columns of twenty. Index i goes to
    // column i/20, 110 px wide, and row i%20, 24 px high, so the 26th edit (i = 25) sits at x 110,
    // y 120. Widgets are created before the name-based binding at the end, because binding looks
    // each one up by object name.
    Harness(const Database& db, Dialogs& dialogs, CalendarButton::DatePicker picker)
    {
        // The two single fields come first; the numbered families follow in a fixed order, which
        // also fixes where each edit lands on screen.
        const QStringList fields{"tris(0)", "ADGDTRIC"};
        QStringList names = fields;
        // Inclusive bounds: tsog(0) to tsog(22) gives 23 edits, and trap gives 20.
        for (int i = 0; i <= 22; ++i)
            names << QStringLiteral("tsog(%1)").arg(i);
        for (int i = 0; i <= 19; ++i)
            names << QStringLiteral("trap(%1)").arg(i);
        // tope(i) and topx(i) are added in pairs, so the two families interleave in the layout.
        for (int i = 0; i <= 10; ++i)
            names << QStringLiteral("tope(%1)").arg(i) << QStringLiteral("topx(%1)").arg(i);
        for (int i = 0; i <= 13; ++i)
            names << QStringLiteral("tcol(%1)").arg(i);
        for (int i = 0; i < names.size(); ++i) {
            auto* edit = new QLineEdit(this);
            edit->setObjectName(names[i]);
            edit->setToolTip(names[i]);
            // Column and row come from the running index, so adding a name earlier in the list
            // moves every later edit.
            edit->setGeometry((i / 20) * 110, (i % 20) * 24, 104, 22);
        }
        // These code fields and trap(2) start disabled; codeLists still expects list choices to
        // write into them, and errorBar uses trap(2) as its disabled field.
        for (int code : {2, 11, 16, 21})
            find(QStringLiteral("tsog(%1)").arg(code))->setEnabled(false);
        find(QStringLiteral("trap(2)"))->setEnabled(false);

        for (int i = 1; i <= 7; ++i) {
            auto* combo = new QComboBox(this);
            combo->setObjectName(QStringLiteral("cmb(%1)").arg(i));
            // cmb(1) and cmb(4) are fixed PF/PNF choosers that leavingFields reads by text. The
            // other five are editable, because codeLists types into them.
            combo->setEditable(i != 1 && i != 4);
            if (i == 1 || i == 4)
                combo->addItems({QStringLiteral("PF"), QStringLiteral("PNF")});
        }
        for (int i = 1; i <= 4; ++i) {
            auto* combo = new QComboBox(this);
            combo->setObjectName(QStringLiteral("sta(%1)").arg(i));
            // The state lists are editable so they can take the text of a chosen state.
            combo->setEditable(true);
        }
        // All four MunicipalityCombos are attached to this one loader. municipalityLoad relies on
        // that: opening any one of them fills all four with the same count.
        loader = new MunicipalityListLoader(MunicipalityDirectory(db), this, this);
        for (int i = 1; i <= 4; ++i) {
            auto* combo = new MunicipalityCombo(i, this);
            combo->setGeometry(680, 30 * i, 200, 22);
            loader->attach(combo);
        }
        // Each CalendarButton is bound to the edit named by CalendarButton::fieldName(i). It
        // therefore has to follow the edit loop, since find returns null for a name that does not
        // exist yet.
        for (int i = 0; i < CalendarButton::count; ++i)
            new CalendarButton(i, find(CalendarButton::fieldName(i)), picker, this);

        // The currency widget takes its entries from the database's currency list; currencyKeys
        // expects 179 of them.
        divisa = new FDivisa(CurrencyList(db), this);
        divisa->setObjectName(QStringLiteral("FDivisa4"));
        divisa->move(680, 160);
        // The ErrorBar reports through the injected dialogs, whose beep counter errorBar checks.
        errorBar = new ErrorBar(dialogs, this);
        errorBar->setGeometry(0, 560, 960, 40);
        resize(960, 600);
        // The workspace binds its fields once; the stand-in binds the widgets it made by name.
        for (std::size_t i = 0; i < std::size_t(EntryField::Count); ++i)
            if (auto* w = findChild<QWidget*>(entryFields.name(EntryField(i))))
                entryFields.bind(EntryField(i), w);
        // Made after the bind loop, so entryFields already holds every widget that was found by
        // name when these two receive it.
        binding = new CodeListBinding(entryFields, db, this);
        rules = new EntryFieldRules(entryFields, this);
    }

    // Returns null when no child has that name or the child is not a QLineEdit; callers treat a
    // null result as "not a line edit".
    QLineEdit* find(const QString& name) const { return findChild<QLineEdit*>(name); }
    // Finds the cmb and sta choosers. leavingFields and municipalityTyping try this lookup first,
    // so a combo's value is read or written as text, not through find.
    QComboBox* combo(const QString& name) const { return findChild<QComboBox*>(name); }

    // Initialised from entryFieldNames() before the constructor body runs, so the bind loop can
    // already use it.
    EntryFields entryFields{entryFieldNames()};
    MunicipalityListLoader* loader;
    FDivisa* divisa;
    ErrorBar* errorBar;
    CodeListBinding* binding;
    EntryFieldRules* rules;
};

// Sends the focus-out event straight to the field. Its leave-time rules run without moving real
// focus, so the result does not depend on window activation.
void leave(QWidget* field)
{
    // Tab as the reason matches a user tabbing out of the field.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(field, &out);
}

// Marked means both colours match at once: red base and white text. A field with only one of them
// is not counted as marked.
bool isRed(const QWidget* w)
{
    return w->palette().color(QPalette::Base) == QColor(255, 0, 0) &&
           w->palette().color(QPalette::Text) == QColor(255, 255, 255);
}

} // namespace

// Qt Test runs each private slot as a test. A slot with a _data partner is run once per row, with
// init and cleanup around every run.
class EntryWidgetsTest : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void calendar_data();
    void calendar();
    void calendarLooks();
    void calendarOpensOnTheFieldsDate_data();
    void calendarOpensOnTheFieldsDate();
    void calendarButtons_data();
    void calendarButtons();
    void currencyKeys_data();
    void currencyKeys();
    void currencyTypedAndSorted();
    void errorBar();
    void leavingFields_data();
    void leavingFields();
    void codeLists_data();
    void codeLists();
    void municipalityLoad();
    void municipalityTyping_data();
    void municipalityTyping();

  private:
    // Holds the installed test home for the whole run; codeLists also asks it for the debug log's
    // path.
    TestHome m_home;
    std::unique_ptr<Database> m_db;
    // Reset in init, so beeps counted in one test do not carry into the next.
    ScriptedDialogs m_dialogs;
    std::unique_ptr<Harness> m_form;
    // What the injected date picker returns; an empty answer is treated as a cancelled picker.
    QString m_pickerAnswer;
    // Counts picker calls since the last init; calendarButtons compares it with the expected
    // number of openings.
    int m_pickerCalls = 0;
};

// Runs once before all tests, so the rows inserted here are shared by every Harness built later.
void EntryWidgetsTest::initTestCase()
{
    QVERIFY(m_home.install());
    m_db = m_home.open();
    QVERIFY(m_db);
    // Two movement types. codeLists expects cmb(3) and cmb(6) to list exactly two entries, and
    // picks both of these descriptions.
    for (const auto& [cod, des] :
         {std::pair{"01", "Bonifico in partenza"}, std::pair{"02", "Prelievo dall'estero"}})
        QVERIFY(!m_db->exec(QStringLiteral("INSERT INTO T_INDAGINI (COD, DES) VALUES (?, ?)"),
                            {QString::fromLatin1(cod), QString::fromLatin1(des)}));
    // Each exec is expected to return a value that tests false; a true value fails setup.
    QVERIFY(!m_db->exec(QStringLiteral("INSERT INTO T_RAMO (COD, DES) VALUES (?, ?)"),
                        {QStringLiteral("600"), QStringLiteral("Commercio all'ingrosso")}));
}

// The picker lambda captures this, not the answer, so it reads m_pickerAnswer each time it is
// called. calendarButtons can therefore set the answer after init.
void EntryWidgetsTest::init()
{
    m_dialogs = ScriptedDialogs();
    m_pickerCalls = 0;
    m_pickerAnswer.clear();
    m_form = std::make_unique<Harness>(*m_db, m_dialogs, [this](QWidget*) {
        ++m_pickerCalls;
        return m_pickerAnswer;
    });
    // The window must be active before focus moves; errorBar and calendarButtons compare
    // QApplication::focusWidget with a field.
    m_form->show();
    QApplication::setActiveWindow(m_form.get());
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

// Destroys the Harness and its children, including the loader. municipalityLoad therefore starts
// each run with nothing loaded.
void EntryWidgetsTest::cleanup()
{
    m_form.reset();
}

// Actions: "prev", "next", "year:N", "month:N" (list), "anno" (click on the
// year), "click:N", "dbl:N" (cells), "key:Enter|Space|Escape".
void EntryWidgetsTest::calendar_data()
{
    // Columns: the picker's start date, the actions in order, the month and year shown, the first
    // and last numbered cells, the cell under the frame, the picked text, and whether the picker
    // closed.
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("firstCell"); // the cell of day 1
    QTest::addColumn<int>("lastCell");  // the cell of the last day
    QTest::addColumn<int>("frameCell");
    QTest::addColumn<QString>("picked");
    QTest::addColumn<bool>("closed");

    // Cell 0 is Monday. In this month day 1 falls on Monday, so days 1 to 31 fill cells 0 to 30
    // and day 10 is framed on cell 9.
    QTest::newRow("opens on today") << QDate(2021, 3, 10) << QStringList{} << 3 << 2021 << 0 << 30 << 9 << ""
                                    << false;
    QTest::newRow("month beginning on Sunday")
        << QDate(2025, 6, 1) << QStringList{} << 6 << 2025 << 6 << 35 << 6 << "" << false;
    // Day 1 on Sunday is cell 6, so a 31-day month ends on cell 6 + 30 = 36.
    QTest::newRow("31 days from Sunday uses the last cell")
        << QDate(2021, 8, 5) << QStringList{} << 8 << 2021 << 6 << 36 << 10 << "" << false;
    QTest::newRow("leap February") << QDate(2024, 2, 1) << QStringList{} << 2 << 2024 << 3 << 31 << 3 << ""
                                   << false;
    QTest::newRow("February") << QDate(2023, 2, 1) << QStringList{} << 2 << 2023 << 2 << 29 << 2 << ""
                              << false;
    QTest::newRow("previous from February")
        << QDate(2023, 2, 1) << QStringList{"prev"} << 1 << 2023 << 6 << 36 << 6 << "" << false;
    QTest::newRow("previous from January")
        << QDate(2023, 1, 1) << QStringList{"prev"} << 12 << 2022 << 3 << 33 << 3 << "" << false;
    QTest::newRow("next from December")
        << QDate(2022, 12, 1) << QStringList{"next"} << 1 << 2023 << 6 << 36 << 6 << "" << false;
    // The year bar sets the lowest year, and prev from its January stays put instead of moving to
    // an earlier month.
    QTest::newRow("no month before January 1500")
        << QDate(2023, 1, 1) << QStringList{"year:1500", "prev"} << 1 << 1500 << 0 << 30 << 0 << "" << false;
    // Likewise next from the December of the highest year stays on that month.
    QTest::newRow("no month after December 2500") << QDate(2022, 12, 1) << QStringList{"year:2500", "next"}
                                                  << 12 << 2500 << 2 << 32 << 2 << "" << false;
    // The framed day keeps its number across months. April starts on Thursday (cell 3), so day 30
    // is cell 32, and day 31 is framed on the empty cell 33.
    QTest::newRow("31st framed on the empty cell after the 30th")
        << QDate(2021, 3, 31) << QStringList{"next"} << 4 << 2021 << 3 << 32 << 33 << "" << false;
    QTest::newRow("month from the list")
        << QDate(2021, 3, 10) << QStringList{"month:9"} << 9 << 2021 << 2 << 31 << 11 << "" << false;
    QTest::newRow("year label back to the current year")
        << QDate(2021, 3, 10) << QStringList{"year:1999", "anno"} << 3 << 2021 << 0 << 30 << 9 << "" << false;
    // Enter closes the picker but picks nothing until a cell has been clicked.
    QTest::newRow("enter at once picks nothing")
        << QDate(2021, 3, 10) << QStringList{"key:Enter"} << 3 << 2021 << 0 << 30 << 9 << "" << true;
    // A click moves the frame to cell 4, which is day 4 - 0 + 1 = 5, and Enter then picks that day
    // in dd/MM/yyyy form.
    QTest::newRow("click then enter") << QDate(2021, 3, 10) << QStringList{"click:4", "key:Enter"} << 3
                                      << 2021 << 0 << 30 << 4 << "05/03/2021" << true;
    // After next the month starts on cell 3, so click:3 is day 1; Space picks like Enter does.
    QTest::newRow("click then space") << QDate(2021, 3, 10) << QStringList{"next", "click:3", "key:Space"}
                                      << 4 << 2021 << 3 << 32 << 3 << "01/04/2021" << true;
    // Cell 35 lies past the last day (cell 30), so the frame stays on cell 9 and Enter still picks
    // nothing.
    QTest::newRow("click on an empty cell does nothing")
        << QDate(2021, 3, 10) << QStringList{"click:35", "key:Enter"} << 3 << 2021 << 0 << 30 << 9 << ""
        << true;
    // A double click picks and closes in one step: cell 30 is day 31.
    QTest::newRow("double click picks")
        << QDate(2021, 3, 10) << QStringList{"dbl:30"} << 3 << 2021 << 0 << 30 << 30 << "31/03/2021" << true;
    QTest::newRow("escape after a click picks nothing")
        << QDate(2021, 3, 10) << QStringList{"click:4", "key:Escape"} << 3 << 2021 << 0 << 30 << 4 << ""
        << true;
}

void EntryWidgetsTest::calendar()
{
    QFETCH(QDate, today);
    QFETCH(QStringList, actions);
    // The constructor's date only sets where the picker opens; the actions below then change
    // month, year or choice.
    FCale picker(today);
    picker.show();
    // Key actions go to the day panel, which handles Enter, Space and Escape.
    auto* panel = picker.findChild<QWidget*>(QStringLiteral("pctCAL"));
    const auto cell = [&](int i) { return picker.findChild<QLabel*>(QStringLiteral("G(%1)").arg(i)); };
    for (const QString& action : actions) {
        // The text after the first colon. It is empty for prev, next and anno, and for month it is
        // 1-based.
        const QString arg = action.section(QLatin1Char(':'), 1);
        if (action == QLatin1String("prev"))
            QTest::mouseClick(picker.findChild<QToolButton*>(QStringLiteral("Command2")), Qt::LeftButton);
        else if (action == QLatin1String("next"))
            QTest::mouseClick(picker.findChild<QToolButton*>(QStringLiteral("Command3")), Qt::LeftButton);
        else if (action.startsWith(QLatin1String("year:")))
            picker.findChild<QScrollBar*>(QStringLiteral("VScroll1"))->setValue(arg.toInt());
        else if (action.startsWith(QLatin1String("month:"))) {
            // The month list appears only after its button is pressed, and a choice must hide it
            // again.
            QTest::mouseClick(picker.findChild<QToolButton*>(QStringLiteral("cmdMESI")), Qt::LeftButton);
            auto* list = picker.findChild<QListWidget*>(QStringLiteral("lstMESI"));
            QVERIFY(list->isVisible());
            // Items are 0-based, so month:9 clicks the ninth item.
            QListWidgetItem* item = list->item(arg.toInt() - 1);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
            QVERIFY(!list->isVisible());
        } else if (action == QLatin1String("anno"))
            QTest::mouseClick(picker.findChild<QLabel*>(QStringLiteral("lblANNO")), Qt::LeftButton);
        else if (action.startsWith(QLatin1String("click:")))
            QTest::mouseClick(cell(arg.toInt()), Qt::LeftButton);
        else if (action.startsWith(QLatin1String("dbl:")))
            QTest::mouseDClick(cell(arg.toInt()), Qt::LeftButton);
        else if (action.startsWith(QLatin1String("key:"))) {
            // Any key name other than Enter or Space is sent as Escape.
            const Qt::Key key = arg == QLatin1String("Enter")   ? Qt::Key_Return
                                : arg == QLatin1String("Space") ? Qt::Key_Space
                                                                : Qt::Key_Escape;
            QTest::keyClick(panel, key);
        }
    }
    QTEST(picker.displayedMonth(), "month");
    QTEST(picker.displayedYear(), "year");
    QFETCH(int, month);
    QFETCH(int, year);
    // Labels must agree with the displayed month and year, not just the internal state.
    QCOMPARE(picker.findChild<QLabel*>(QStringLiteral("lblMESE"))->text(), FCale::monthName(month));
    QCOMPARE(picker.findChild<QLabel*>(QStringLiteral("lblANNO"))->text(), QString::number(year));
    QFETCH(int, firstCell);
    QFETCH(int, lastCell);
    // Numbered cells hold days 1, 2, ... from firstCell onward; every other cell must be blank.
    // With firstCell 3, cell 5 shows "3".
    for (int i = 0; i < FCale::cellCount; ++i) {
        const QString expected =
            i >= firstCell && i <= lastCell ? QString::number(i - firstCell + 1) : QString();
        QCOMPARE(cell(i)->text(), expected);
    }
    // The frame's position is read from its "cell" property, not from its geometry.
    QTEST(picker.findChild<QFrame*>(QStringLiteral("Shape1"))->property("cell").toInt(), "frameCell");
    QTEST(picker.pickedDate(), "picked");
    // Closed means the picker is no longer visible.
    QTEST(!picker.isVisible(), "closed");
}

void EntryWidgetsTest::calendarLooks()
{
    FCale picker(QDate(2021, 3, 10));
    // Headers must read Monday to Sunday, and the month list must run from Gennaio to Dicembre.
    QCOMPARE(picker.windowTitle(), QStringLiteral("Seleziona una data"));
    QStringList headers;
    for (int i = 0; i < 7; ++i)
        headers << picker.findChild<QLabel*>(QStringLiteral("GL(%1)").arg(i))->text();
    QCOMPARE(headers.join(QString()), QStringLiteral("LMMGVSD"));
    auto* list = picker.findChild<QListWidget*>(QStringLiteral("lstMESI"));
    QCOMPARE(list->count(), 12);
    QCOMPARE(list->item(0)->text(), QStringLiteral("Gennaio"));
    QCOMPARE(list->item(11)->text(), QStringLiteral("Dicembre"));
    picker.show();
    // Screenshots are saved for looking at by eye; only a failed save makes the check fail.
    QVERIFY(picker.grab().save(QStringLiteral("/tmp/vespo_FCale.png")));
    QTest::mouseClick(picker.findChild<QToolButton*>(QStringLiteral("cmdMESI")), Qt::LeftButton);
    QVERIFY(list->isVisible());
    // A scroll maximum of 0 means the list shows all twelve months without scrolling.
    QVERIFY(list->verticalScrollBar()->maximum() == 0); // all twelve shown
    QVERIFY(picker.grab().save(QStringLiteral("/tmp/vespo_FCale_months.png")));
}

void EntryWidgetsTest::calendarButtons_data()
{
    // A trigger is either a CCale(n) button name or the name of a field to double-click; calls is
    // how often the picker should run.
    QTest::addColumn<QString>("trigger"); // "CCale(n)" or a field double-clicked
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("calls");

    // One row per CalendarButton, each expecting the answer to land in that button's own field.
    for (int i = 0; i < CalendarButton::count; ++i)
        QTest::addRow("CCale(%d)", i)
            << QStringLiteral("CCale(%1)").arg(i) << "15/03/2021" << CalendarButton::fieldName(i) << 1;
    // Double-clicking some date fields opens the picker; tsog(10) must not, so it expects zero
    // calls.
    QTest::newRow("double click tsog(9)") << "tsog(9)"
                                          << "15/03/2021"
                                          << "tsog(9)" << 1;
    QTest::newRow("double click tope(1)") << "tope(1)"
                                          << "01/02/2020"
                                          << "tope(1)" << 1;
    QTest::newRow("double click tsog(10) does nothing") << "tsog(10)"
                                                        << "15/03/2021"
                                                        << "tsog(10)" << 0;
    // An empty answer counts as a cancelled picker: it runs once, but the checked field keeps its
    // text.
    QTest::newRow("cancelled picker leaves the field") << "CCale(6)"
                                                       << ""
                                                       << "tope(1)" << 1;
}

void EntryWidgetsTest::calendarOpensOnTheFieldsDate_data()
{
    // Accepts slashed dd/MM/yyyy or eight bare digits. An empty text, or a day the month does not
    // have, makes the picker open on today.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("opensOn");
    QTest::newRow("slashed") << "15/03/2021" << QDate(2021, 3, 15);
    QTest::newRow("digits") << "29022024" << QDate(2024, 2, 29);
    QTest::newRow("empty") << "" << QDate(2026, 12, 13);
    QTest::newRow("no date") << "31/02/2021" << QDate(2026, 12, 13);
}

// A field that holds a date opens the calendar on it; otherwise it opens on today.
void EntryWidgetsTest::calendarOpensOnTheFieldsDate()
{
    QFETCH(QString, text);
    QFETCH(QDate, opensOn);
    auto* button = m_form->findChild<CalendarButton*>(QStringLiteral("CCale(0)"));
    button->field()->setText(text);
    // A fixed today keeps the fallback rows the same whatever the real clock says.
    const QDate today(2026, 12, 13);
    // The third argument is the date read from the button's field; today is used when that gives
    // nothing usable.
    FCale picker(today, nullptr, button->fieldDate());
    QCOMPARE(picker.displayedYear(), opensOn.year());
    QCOMPARE(picker.displayedMonth(), opensOn.month());
    // The year label still returns to the current year.
    QTest::mouseClick(picker.findChild<QLabel*>(QStringLiteral("lblANNO")), Qt::LeftButton);
    QCOMPARE(picker.displayedYear(), today.year());
}

void EntryWidgetsTest::calendarButtons()
{
    QFETCH(QString, trigger);
    QFETCH(QString, answer);
    QFETCH(QString, field);
    QFETCH(int, calls);
    // Set before the trigger, because the picker lambda reads the answer at the moment it is
    // called.
    m_pickerAnswer = answer;
    QLineEdit* target = m_form->find(field);
    // A marker text that shows whether the field was overwritten.
    target->setText(QStringLiteral("before"));
    // Field names find no CalendarButton, so those rows double-click the field instead.
    if (auto* button = m_form->findChild<CalendarButton*>(trigger)) {
        QCOMPARE(button->toolTip(), QStringLiteral("Calendario"));
        QTest::mouseClick(button, Qt::LeftButton);
    } else {
        QTest::mouseDClick(m_form->find(trigger), Qt::LeftButton);
    }
    QCOMPARE(m_pickerCalls, calls);
    // The field changes only when the picker actually ran and returned a non-empty answer.
    const bool written = calls > 0 && !answer.isEmpty();
    QCOMPARE(target->text(), written ? answer : QStringLiteral("before"));
    // After writing, focus must go back to the filled field.
    if (written)
        QCOMPARE(QApplication::focusWidget(), target);
}

void EntryWidgetsTest::currencyKeys_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("value");

    // Enter, Space and a double click all accept the highlighted USD; Escape and the arrow button
    // close the list and keep EUR.
    QTest::newRow("enter") << "enter"
                           << "USD";
    QTest::newRow("space") << "space"
                           << "USD";
    QTest::newRow("double click") << "double click"
                                  << "USD";
    QTest::newRow("escape keeps the value") << "escape"
                                            << "EUR";
    QTest::newRow("button closes without a choice") << "button"
                                                    << "EUR";
}

void EntryWidgetsTest::currencyKeys()
{
    QFETCH(QString, action);
    FDivisa* divisa = m_form->divisa;
    auto* code = divisa->findChild<QLineEdit*>(QStringLiteral("Tdivcod"));
    auto* list = divisa->findChild<QTreeWidget*>(QStringLiteral("LVRdiv2"));
    auto* button = divisa->findChild<QToolButton*>(QStringLiteral("frecciagiu"));
    // Starts from a known code with the list closed and the widget at its closed height.
    divisa->setCode(QStringLiteral("EUR"));
    QCOMPARE(divisa->height(), FDivisa::closedHeight);
    QVERIFY(!list->isVisible());

    // Opening grows the widget to its open size, selects the current code's row and gives the list
    // focus.
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(divisa->isListOpen());
    QVERIFY(list->isVisible());
    QCOMPARE(divisa->size(), QSize(FDivisa::openWidth, FDivisa::openHeight));
    QCOMPARE(list->topLevelItemCount(), 179);
    QCOMPARE(list->headerItem()->text(0), QStringLiteral("Valuta"));
    QCOMPARE(list->headerItem()->text(1), QStringLiteral("Cod"));
    QCOMPARE(list->columnWidth(0), FDivisa::descriptionWidth);
    QCOMPARE(list->columnWidth(1), FDivisa::codeWidth);
    QCOMPARE(list->currentItem()->text(1), QStringLiteral("EUR"));
    QCOMPARE(QApplication::focusWidget(), list);
    if (action == QLatin1String("enter"))
        QVERIFY(m_form->grab().save(QStringLiteral("/tmp/vespo_FDivisa_open.png")));

    // Searched on column 1, the code column, with an exact match.
    QTreeWidgetItem* usd = list->findItems(QStringLiteral("USD"), Qt::MatchExactly, 1).value(0);
    QVERIFY(usd);
    list->setCurrentItem(usd);
    list->scrollToItem(usd);
    // Lets the selection and scrolling settle before the key or mouse action that closes the list.
    QCoreApplication::processEvents();
    if (action == QLatin1String("enter"))
        QTest::keyClick(list, Qt::Key_Return);
    else if (action == QLatin1String("space"))
        QTest::keyClick(list, Qt::Key_Space);
    else if (action == QLatin1String("escape"))
        QTest::keyClick(list, Qt::Key_Escape);
    else if (action == QLatin1String("button"))
        QTest::mouseClick(button, Qt::LeftButton);
    else {
        // A real double click: press and release, then the double click.
        const QPoint centre = list->visualItemRect(usd).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
    }

    QFETCH(QString, value);
    // Every action must close the list and restore the closed height; only the kept value differs.
    QVERIFY(!divisa->isListOpen());
    QVERIFY(!list->isVisible());
    QCOMPARE(divisa->height(), FDivisa::closedHeight);
    QCOMPARE(divisa->value(), value);
    QCOMPARE(code->text(), value);
}

void EntryWidgetsTest::currencyTypedAndSorted()
{
    FDivisa* divisa = m_form->divisa;
    auto* code = divisa->findChild<QLineEdit*>(QStringLiteral("Tdivcod"));
    // Counts valueChanged emissions, which must be exactly one for a typed code confirmed on
    // leaving.
    QSignalSpy changed(divisa, &FDivisa::valueChanged);
    code->setFocus();
    // The field holds three characters at most, so the trailing x is dropped.
    QTest::keyClicks(code, QStringLiteral("usdx"));
    QCOMPARE(code->text(), QStringLiteral("usd")); // three characters at most
    // Leaving the field turns the typed code into upper case and makes it the widget's value.
    leave(code);
    QCOMPARE(code->text(), QStringLiteral("USD"));
    QCOMPARE(divisa->value(), QStringLiteral("USD"));
    QCOMPARE(changed.size(), 1);

    // A stored currency set by the form is shown and kept as the value.
    divisa->setCode(QStringLiteral("CHF"));
    QCOMPARE(code->text(), QStringLiteral("CHF"));
    QCOMPARE(divisa->value(), QStringLiteral("CHF"));

    QTest::mouseClick(divisa->findChild<QToolButton*>(QStringLiteral("frecciagiu")), Qt::LeftButton);
    auto* list = divisa->findChild<QTreeWidget*>(QStringLiteral("LVRdiv2"));
    QHeaderView* header = list->header();
    // Clicks 5 px inside the header section, halfway down, so the click sorts that column.
    const auto clickHeader = [&](int column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };
    // A sort column's first click sorts descending and its second ascending: ZWL first, then AED.
    clickHeader(1); // first click: descending
    QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("ZWL"));
    clickHeader(1);
    QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("AED"));
    // The description column also starts descending, so row 0's text is greater than row 1's.
    clickHeader(0);
    QVERIFY(list->topLevelItem(0)->text(0) > list->topLevelItem(1)->text(0));
}

void EntryWidgetsTest::errorBar()
{
    // The bar is looked up by object name and starts hidden.
    ErrorBar* bar = m_form->errorBar;
    auto* lerr = bar->findChild<QLabel*>(QStringLiteral("Lerr"));
    auto* close = bar->findChild<QPushButton*>(QStringLiteral("Ferr_esci"));
    QCOMPARE(bar->objectName(), QStringLiteral("Ferr"));
    QCOMPARE(close->text(), QStringLiteral("Chiudi Errore"));
    QVERIFY(!bar->isVisible());

    QLineEdit* first = m_form->find(QStringLiteral("tope(1)"));
    QLineEdit* second = m_form->find(QStringLiteral("tope(2)"));
    QLineEdit* disabled = m_form->find(QStringLiteral("trap(2)"));
    // Activation lets report move focus into the field.
    m_form->activateWindow();
    // A report shows the bar, marks the field red, focuses it, shows the message and beeps once
    // through the dialogs.
    bar->report(first, QStringLiteral("Data Registrazione non valida (Doppio click per calendario)"));
    QVERIFY(bar->isVisible());
    QVERIFY(isRed(first));
    QCOMPARE(QApplication::focusWidget(), first);
    QCOMPARE(lerr->text(), QStringLiteral("Data Registrazione non valida (Doppio click per calendario)"));
    QCOMPARE(m_dialogs.beeps, 1);
    QVERIFY(m_form->grab().save(QStringLiteral("/tmp/vespo_Ferr.png")));

    // A second report replaces the message and the tracked field; the first field keeps its red
    // marking.
    bar->report(second, QStringLiteral("Data Valuta non valida"));
    QCOMPARE(lerr->text(), QStringLiteral("Data Valuta non valida"));
    QCOMPARE(bar->field(), second);
    QCOMPARE(m_dialogs.beeps, 2);
    // Closing hides the bar, puts the application palette back only on the current field, and
    // focuses it.
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(!bar->isVisible());
    QVERIFY(isRed(first)); // the earlier field keeps its colours
    QVERIFY(!isRed(second));
    QCOMPARE(second->palette().color(QPalette::Base), QApplication::palette(second).color(QPalette::Base));
    QCOMPARE(QApplication::focusWidget(), second);

    // A disabled code box is marked but takes no focus; the report goes on.
    bar->report(disabled, QStringLiteral("Tipo Rapporto obbligatorio"));
    QVERIFY(isRed(disabled));
    QCOMPARE(QApplication::focusWidget(), second);
    QVERIFY(bar->isVisible());
    // A click on the request tree hides the bar and leaves the colours.
    bar->dismiss();
    QVERIFY(!bar->isVisible());
    QVERIFY(isRed(disabled));
}

// Each row: the field left, the fields set before (name=value;...), the fields expected after.
void EntryWidgetsTest::leavingFields_data()
{
    // Each value is a name=value list joined by ';'. An empty value means empty text, and combos
    // are matched by their current text.
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");

    // Amounts get dot grouping and two comma decimals, so 1234,5 becomes 1.234,50. An empty sign
    // field next to the amount becomes +.
    QTest::newRow("amount with sign default") << "tope(4)"
                                              << "tope(4)=1234,5"
                                              << "tope(4)=1.234,50;tope(5)=+";
    QTest::newRow("sign kept") << "tope(4)"
                               << "tope(4)=10;tope(5)=-"
                               << "tope(4)=10,00;tope(5)=-";
    // Text that is not a number is left as typed, but the empty sign is still filled.
    QTest::newRow("not a number kept") << "tope(4)"
                                       << "tope(4)=abc"
                                       << "tope(4)=abc;tope(5)=+";
    QTest::newRow("off-account amount") << "topx(4)"
                                        << "topx(4)=1000000"
                                        << "topx(4)=1.000.000,00;topx(5)=+";
    // Balances are formatted without filling a sign, so tope(5) stays empty.
    QTest::newRow("balance without sign") << "trap(11)"
                                          << "trap(11)=-0,5"
                                          << "trap(11)=-0,50;tope(5)=";
    QTest::newRow("final balance") << "trap(15)"
                                   << "trap(15)=7"
                                   << "trap(15)=7,00";
    QTest::newRow("account amount empty stays") << "trap(17)"
                                                << "trap(17)="
                                                << "trap(17)=";
    // With cmb(1) on PF, leaving the executor's field copies the subject's tax code, first name
    // and surname into the empty executor fields.
    QTest::newRow("executor from a natural person")
        << "tope(1)"
        << "tsog(2)=RSSMRA80A01H501U;tsog(5)=MARIO;tsog(6)=ROSSI;cmb(1)=PF"
        << "tope(7)=RSSMRA80A01H501U;tope(8)=MARIO;tope(9)=ROSSI";
    QTest::newRow("off-account executor") << "topx(1)"
                                          << "tsog(2)=RSSMRA80A01H501U;tsog(5)=MARIO;tsog(6)=ROSSI;cmb(1)=PF"
                                          << "topx(8)=RSSMRA80A01H501U;topx(9)=MARIO;topx(10)=ROSSI";
    // A surname already typed in the target stops the whole copy, so the other two stay empty.
    QTest::newRow("surname only typed: nothing copied")
        << "topx(1)"
        << "tsog(2)=RSSMRA80A01H501U;tsog(5)=MARIO;tsog(6)=ROSSI;cmb(1)=PF;topx(10)=VERDI"
        << "topx(8)=;topx(9)=;topx(10)=VERDI";
    // With PNF chosen nothing is copied, even though a tax code and name are set.
    QTest::newRow("legal person: nothing copied") << "topx(1)"
                                                  << "tsog(2)=01234567890;tsog(6)=ACME SPA;cmb(1)=PNF"
                                                  << "topx(8)=;topx(9)=;topx(10)=";
}

void EntryWidgetsTest::leavingFields()
{
    QFETCH(QString, left);
    QFETCH(QString, before);
    QFETCH(QString, after);
    // Splits each pair at the first '=', so a value may be empty. Combos are always set, and edits
    // are set before leaving and compared after it.
    const auto apply = [&](const QString& assignments, bool check) {
        // SkipEmptyParts allows rows with no fields, or a trailing ';'.
        for (const QString& pair : assignments.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString name = pair.section(QLatin1Char('='), 0, 0);
            const QString value = pair.section(QLatin1Char('='), 1);
            if (QComboBox* combo = m_form->combo(name))
                combo->setCurrentText(value);
            else if (check)
                QCOMPARE(m_form->find(name)->text(), value);
            else
                m_form->find(name)->setText(value);
        }
    };
    // Sets the fields, leaves one, then checks the results, in that order.
    apply(before, false);
    leave(m_form->find(left));
    apply(after, true);
}

void EntryWidgetsTest::codeLists_data()
{
    // Columns: the list, the entry chosen, the code field and the code it must get, and trap(19)
    // before and after the choice.
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("description"); // trap(19) before
    QTest::addColumn<QString>("descriptionAfter");

    // A description of only blanks is replaced with the chosen account type's text; a real
    // description, as in the next row, is kept.
    QTest::newRow("account type names the account") << "cmb(2)"
                                                    << "Partecipazioni"
                                                    << "trap(2)"
                                                    << "22"
                                                    << "  "
                                                    << "Partecipazioni";
    QTest::newRow("account description kept") << "cmb(2)"
                                              << "Altro rapporto"
                                              << "trap(2)"
                                              << "99"
                                              << "Conto deposito"
                                              << "Conto deposito";
    QTest::newRow("movement type") << "cmb(3)"
                                   << "Prelievo dall'estero"
                                   << "tope(6)"
                                   << "02"
                                   << ""
                                   << "";
    QTest::newRow("off-account movement") << "cmb(6)"
                                          << "Bonifico in partenza"
                                          << "topx(6)"
                                          << "01"
                                          << ""
                                          << "";
    QTest::newRow("link type") << "cmb(5)"
                               << "Titolare Effettivo"
                               << "tcol(1)"
                               << "8"
                               << ""
                               << "";
    QTest::newRow("branch") << "cmb(7)"
                            << "Commercio all'ingrosso"
                            << "tsog(7)"
                            << "600"
                            << ""
                            << "";
    QTest::newRow("birth state") << "sta(4)"
                                 << "COSTA D'AVORIO"
                                 << "tsog(11)"
                                 << "CIV"
                                 << ""
                                 << "";
    QTest::newRow("residence state") << "sta(2)"
                                     << "ITALIA"
                                     << "tsog(16)"
                                     << "ITA"
                                     << ""
                                     << "";
    QTest::newRow("office state") << "sta(1)"
                                  << "FRANCIA"
                                  << "tsog(21)"
                                  << "FRA"
                                  << ""
                                  << "";
    QTest::newRow("linked state") << "sta(3)"
                                  << "SANT'ELENA, ASCENSIONE E TRISTAN DA CUNHA"
                                  << "tcol(13)"
                                  << "SHN"
                                  << ""
                                  << "";
}

void EntryWidgetsTest::codeLists()
{
    QFETCH(QString, list);
    QFETCH(QString, choice);
    QFETCH(QString, field);
    QFETCH(QString, description);
    // The log file is emptied first, so its start and end can be checked after one load.
    const DebugLog log(m_home.file(QStringLiteral("DebugList.txt")), true);
    log.reset();
    m_form->binding->loadCodeTables(log);
    // cmb(3) and cmb(6) list the two seeded movement types.
    QCOMPARE(m_form->combo(QStringLiteral("cmb(3)"))->count(), 2);
    QCOMPARE(m_form->combo(QStringLiteral("cmb(6)"))->count(), 2);
    QCOMPARE(m_form->combo(QStringLiteral("cmb(2)"))->count(), 4);
    // Every state list must contain the same states.
    for (int i = 1; i <= 4; ++i)
        QVERIFY(m_form->combo(QStringLiteral("sta(%1)").arg(i))->findText(QStringLiteral("COSTA D'AVORIO")) >=
                0);

    // Typing changes no code field; a choice from the list does.
    QComboBox* combo = m_form->combo(list);
    m_form->find(QStringLiteral("trap(19)"))->setText(description);
    // Typed characters must not reach the code field; it stays empty.
    QTest::keyClicks(combo, QStringLiteral("xy"));
    QCOMPARE(m_form->find(field)->text(), QString());
    const int index = combo->findText(choice);
    QVERIFY(index >= 0);
    // setCurrentIndex does not emit textActivated, which Qt sends only for a user's choice, so the
    // signal is emitted by hand to copy the code.
    combo->setCurrentIndex(index);
    emit combo->textActivated(choice);
    QTEST(m_form->find(field)->text(), "code");
    QTEST(m_form->find(QStringLiteral("trap(19)"))->text(), "descriptionAfter");

    QFile file(log.path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The log opens with the load and its first table and closes with the state table and an OK
    // line, using CRLF line ends.
    QVERIFY(text.startsWith(" CaricaTabelle\r\ntabella Tipo Rapporto\r\n"));
    QVERIFY(text.endsWith("Stato OK\r\n CaricaTabelle OK\r\n"));
}

void EntryWidgetsTest::municipalityLoad()
{
    MunicipalityListLoader* loader = m_form->loader;
    auto* com1 = m_form->findChild<MunicipalityCombo*>(QStringLiteral("com(1)"));
    auto* com2 = m_form->findChild<MunicipalityCombo*>(QStringLiteral("com(2)"));
    // Text typed before the load must survive the list being filled.
    com1->setEditText(QStringLiteral("XYZ"));
    QVERIFY(!loader->loaded());
    QCOMPARE(com2->count(), 0);

    // An event posted at the first progress report must be delivered while the rows are still loading.
    int deliveredAt = -1;
    int total = 0;
    int reports = 0;
    bool waitShown = false;
    QObject receiver;
    // The first report also checks that the FWait window is visible with its loading message.
    connect(loader, &MunicipalityListLoader::progress, &receiver, [&](int, int all) {
        total = all;
        if (++reports == 1) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("FWait") && w->isVisible())
                    waitShown = w->findChild<QLabel*>(QStringLiteral("lab"))->text() ==
                                QLatin1String("Caricamento Tabella Comuni in corso....");
            QMetaObject::invokeMethod(
                &receiver, [&] { deliveredAt = loader->model()->rowCount(); }, Qt::QueuedConnection);
        }
    });
    // Opening a popup starts the load, and loading has finished by the time showPopup returns.
    com2->showPopup();
    QVERIFY(loader->loaded());
    QVERIFY(waitShown);
    // The reported total must equal the count later found in each of the four combos.
    QCOMPARE(total, 7896);
    QVERIFY(deliveredAt > 0 && deliveredAt < total);
    for (int i = 1; i <= 4; ++i)
        QCOMPARE(m_form->findChild<MunicipalityCombo*>(QStringLiteral("com(%1)").arg(i))->count(), 7896);
    QCOMPARE(com1->currentText(), QStringLiteral("XYZ"));
    com2->hidePopup();

    // At most once per run.
    QSignalSpy again(loader, &MunicipalityListLoader::progress);
    m_form->findChild<MunicipalityCombo*>(QStringLiteral("com(3)"))->showPopup();
    QCOMPARE(again.size(), 0);
}

// Keys typed into a municipality list (Backspace written as "<") after a text
// already there, the text and selection that result, and the address fields filled.
void EntryWidgetsTest::municipalityTyping_data()
{
    // start is the edit text set before typing, and selected is the completed tail left selected.
    // fields lists edits or state combos with the values they must hold.
    QTest::addColumn<QString>("combo");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("fields");

    // Typing ab completes to the first entry starting with AB; the added part, ANO TERME, stays
    // selected.
    QTest::newRow("completes with the first entry") << "com(2)"
                                                    << ""
                                                    << "ab"
                                                    << "ABANO TERME"
                                                    << "ANO TERME"
                                                    << "tsog(14)=ABANO TERME;tsog(13)=35031;tsog(15)=PD";
    QTest::newRow("residence from ROMA")
        << "com(2)"
        << ""
        << "roma"
        << "ROMA"
        << ""
        << "tsog(14)=ROMA;tsog(13)=00100;tsog(15)=RM;tsog(16)=ITA;sta(2)=ITALIA";
    QTest::newRow("office") << "com(3)"
                            << ""
                            << "roma"
                            << "ROMA"
                            << ""
                            << "tsog(19)=ROMA;tsog(18)=00100;tsog(20)=RM;tsog(21)=ITA;sta(1)=ITALIA";
    QTest::newRow("link") << "com(4)"
                          << ""
                          << "roma"
                          << "ROMA"
                          << ""
                          << "tcol(11)=ROMA;tcol(10)=00100;tcol(12)=RM;tcol(13)=ITA;sta(3)=ITALIA";
    // The birth list sets only the birth place. The residence fields and state stay empty.
    QTest::newRow("birth sets the name only") << "com(1)"
                                              << ""
                                              << "roma"
                                              << "ROMA"
                                              << ""
                                              << "tsog(10)=ROMA;tsog(13)=;tsog(16)=;sta(2)=";
    QTest::newRow("apostrophe") << "com(2)"
                                << ""
                                << "aci sant'"
                                << "ACI SANT'ANTONIO"
                                << "ANTONIO"
                                << "tsog(14)=ACI SANT'ANTONIO;tsog(13)=95025;tsog(15)=CT";
    // With no matching entry the typed text stays and the address fields are cleared.
    QTest::newRow("no entry keeps the typed text") << "com(2)"
                                                   << "XQ"
                                                   << "w"
                                                   << "XQw"
                                                   << ""
                                                   << "tsog(14)=;tsog(13)=;tsog(15)=;tsog(16)=;sta(2)=";
    // Completion stops after the first letter when no entry goes on. The box shows what was typed,
    // but the fields take the entry Z completed to.
    QTest::newRow("first letter completes to a name") << "com(2)"
                                                      << ""
                                                      << "zzz"
                                                      << "Zzz"
                                                      << ""
                                                      << "tsog(14)=ZACCANOPOLI;tsog(13)=89867;tsog(15)=VV";
    // Backspace removes the selected tail, leaving ROM, while the fields keep ROMA from the
    // earlier completion.
    QTest::newRow("backspace drops the completed tail") << "com(2)"
                                                        << ""
                                                        << "rom<"
                                                        << "ROM"
                                                        << ""
                                                        << "tsog(14)=ROMA;tsog(13)=00100";
    // XQ plus ww makes XQww, and three Backspaces leave X.
    QTest::newRow("backspace drops the last character") << "com(2)"
                                                        << "XQ"
                                                        << "ww<<<"
                                                        << "X"
                                                        << ""
                                                        << "tsog(14)=;tsog(13)=";
    // Ctrl+A after the completion leaves ROMA in the box with nothing selected.
    QTest::newRow("a control key clears the selection") << "com(2)"
                                                        << ""
                                                        << "rom\x01"
                                                        << "ROMA"
                                                        << ""
                                                        << "tsog(14)=ROMA";
}

void EntryWidgetsTest::municipalityTyping()
{
    QFETCH(QString, combo);
    QFETCH(QString, start);
    QFETCH(QString, keys);
    QFETCH(QString, fields);
    auto* c = m_form->findChild<MunicipalityCombo*>(combo);
    c->setEditText(start);
    // Fills the state lists with just FRANCIA and ITALIA, so a chosen municipality's state must
    // resolve within them.
    m_form->binding->fill({{}, {}, {}, {}, {QStringLiteral("FRANCIA"), QStringLiteral("ITALIA")}});
    // Unset states make sure a state shown afterwards came from the typing.
    for (int i = 1; i <= 4; ++i)
        m_form->combo(QStringLiteral("sta(%1)").arg(i))->setCurrentIndex(-1);
    c->setFocus();
    // '<' becomes Backspace and '\x01' becomes Ctrl+A; every other character is sent as its
    // Latin-1 key.
    for (QChar key : keys) {
        if (key == QLatin1Char('<'))
            QTest::keyClick(c, Qt::Key_Backspace);
        else if (key == QChar(1))
            QTest::keyClick(c, Qt::Key_A, Qt::ControlModifier);
        else
            QTest::keyClick(c, key.toLatin1());
    }
    // Closing the popup first makes currentText and the selection show the line edit's final
    // state.
    c->hidePopup();
    QTEST(c->currentText(), "text");
    QTEST(c->lineEdit()->selectedText(), "selected");
    // Without SkipEmptyParts every listed pair is checked, and combos are matched before line
    // edits.
    for (const QString& pair : fields.split(QLatin1Char(';'))) {
        const QString name = pair.section(QLatin1Char('='), 0, 0);
        const QString value = pair.section(QLatin1Char('='), 1);
        if (QComboBox* state = m_form->combo(name))
            QCOMPARE(state->currentText(), value);
        else
            QCOMPARE(m_form->find(name)->text(), value);
    }
}

// Creates the application object, runs every private slot of EntryWidgetsTest, and returns the
// failure count as the exit status.
QTEST_MAIN(EntryWidgetsTest)
#include "tst_EntryWidgets.moc"
