#include <QtTest>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "CodeListBinding.h"
#include "DebugLog.h"
#include "EntryFieldRules.h"
#include "ErrorBar.h"
#include "FDivisa.h"
#include "FiscalCodeCheck.h"
#include "GridView.h"
#include "MunicipalityCombo.h"
#include "MunicipalityListLoader.h"
#include "RunSettings.h"
#include "ScriptedDialogs.h"
#include "TabCollegamenti.h"
#include "TabExtraconto.h"
#include "TestHome.h"

using namespace vespo;
using namespace vespo::test;

namespace {

// Request key stored in A_DATIGENERALI and used by both subjects.
const QString request = QStringLiteral("12345678901-R1");

// Appends the computed check character to the 15 given characters, making a 16-character code the
// tabs accept.
QString validCode(const QString& first15)
{
    return first15 + FiscalCodeCheck::checkCharacter(first15);
}

// The subject tab's fields the off-account tab reads (type, code, names), standing
// in for the subjects tab of the workspace.
struct SubjectStandIn
{
    QComboBox* type;
    QLineEdit* fiscalCode;
    QLineEdit* firstName;
    QLineEdit* surname;
};

// A workspace stand-in hosting one tab: a temporary installation with one stored
// request, two subjects (a natural and a legal person) holding one account each,
// the code tables the tabs use, the error bar, scripted dialogs and the shared
// field rules and code lists, as the workspace sets them up.
class TabHost : public QWidget
{
  public:
    // Each TabHost makes its own installation, so each test and data row starts with empty link
    // and off-account tables.
    TabHost()
    {
        QVERIFY(home.install());
        db = home.open();
        QVERIFY(db);
        // On failure, the message shows the database's description of the error.
        const auto exec = [this](const char* sql, const QVariantList& params = {}) {
            const auto error = db->exec(QString::fromLatin1(sql), params);
            QVERIFY2(!error, qPrintable(error ? error->describe() : QString()));
        };
        // ESISTONO_OEXTRA starts at '0'; off-account saves set it to 1 and links leave it alone.
        exec("INSERT INTO A_DATIGENERALI (CODICE_UNIVOCO, ESISTONO_OEXTRA) VALUES (?, '0')", {request});
        // The natural person has a code and no VAT number; the legal person below has only the VAT
        // number 01234567890.
        exec("INSERT INTO B_SOGGETTI (CODICE_UNIVOCO, TIPO, CF, PIVA, NOME, COGNOME) VALUES (?, 'PF', ?, '', "
             "'MARIO', 'ROSSI')",
             {request, personCode});
        exec(
            "INSERT INTO B_SOGGETTI (CODICE_UNIVOCO, TIPO, CF, PIVA, DENOMINAZIONEPNF) VALUES (?, 'PNF', '', "
            "'01234567890', 'ACME SPA')",
            {request});
        // The code tables are emptied first, so the lists hold exactly the rows inserted below.
        for (const char* table : {"T_TCOL", "T_STATO", "T_COMUNI", "T_INDAGINI"})
            exec(qPrintable(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(table))));
        exec("INSERT INTO T_TCOL (COD, DES) VALUES ('1', 'Delegato'), ('2', 'Garante')");
        exec("INSERT INTO T_STATO (COD, DES) VALUES ('ITA', 'ITALIA'), ('FRA', 'FRANCIA')");
        // One municipality, so choosing "roma" fills CAP 00100 and province RM.
        exec("INSERT INTO T_COMUNI (COMUNE, CAP, PRO) VALUES ('ROMA', '00100', 'RM')");
        exec("INSERT INTO T_INDAGINI (COD, DES) VALUES ('01', 'Bonifico in partenza'), ('02', 'Prelievo')");

        settings.startDate = QStringLiteral("07/03/2026");
        selection.request = request;
        subject = {new QComboBox(this), new QLineEdit(this), new QLineEdit(this), new QLineEdit(this)};
        subject.type->addItems({QStringLiteral("PF"), QStringLiteral("PNF")});
        fields.bind(EntryField::SubjectType, subject.type);
        fields.bind(EntryField::SubjectFiscalCode, subject.fiscalCode);
        fields.bind(EntryField::SubjectFirstName, subject.firstName);
        fields.bind(EntryField::SubjectSurname, subject.surname);
        // Hidden, since only their values are read through the bound fields.
        for (QWidget* w : {static_cast<QWidget*>(subject.type), static_cast<QWidget*>(subject.fiscalCode),
                           static_cast<QWidget*>(subject.firstName), static_cast<QWidget*>(subject.surname)})
            w->hide();
        errors = new ErrorBar(dialogs, this);
        // The context holds references to the host's members, so the host must outlive the tab.
        // The header lambda reads header at each call, not once.
        context = std::make_unique<ResponseContext>(
            ResponseContext{*db, dialogs, *errors, settings, selection, fields, [this] { return header; }});
    }

    // The natural person, or the legal person, becomes the current subject with its account.
    void selectPerson()
    {
        selection.subjectFiscalCode = personCode;
        selection.subjectVatNumber.clear();
        selection.account = QStringLiteral("C1");
        subject.type->setCurrentText(QStringLiteral("PF"));
        subject.fiscalCode->setText(personCode);
        subject.firstName->setText(QStringLiteral("MARIO"));
        subject.surname->setText(QStringLiteral("ROSSI"));
    }
    void selectCompany()
    {
        // Same account number C1 as the natural person, so records can only be told apart by
        // subject.
        selection.subjectFiscalCode.clear();
        selection.subjectVatNumber = QStringLiteral("01234567890");
        selection.account = QStringLiteral("C1");
        subject.type->setCurrentText(QStringLiteral("PNF"));
        subject.fiscalCode->clear();
        subject.firstName->clear();
        subject.surname->clear();
    }

    // Places the tab as the workspace does, then the shared code lists and field rules over the fields.
    template <typename Tab> Tab* host()
    {
        auto* tab = new Tab(*context, this);
        // Installs a layout on the host, so host() is called once per TabHost.
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(tab, 1);
        layout->addWidget(errors);
        errors->hide();
        // fields.as gives null when the field is not a MunicipalityCombo, in which case no combo
        // is attached.
        loader = new MunicipalityListLoader(MunicipalityDirectory(*db), this, this);
        if (auto* combo = fields.as<MunicipalityCombo>(EntryField::LinkMunicipalityList))
            loader->attach(combo);
        binding = new CodeListBinding(fields, *db, this);
        // Fills the bound code lists from the tables inserted above.
        binding->loadCodeTables(DebugLog());
        rules = new EntryFieldRules(fields, this);
        // Same size in every test, so visibility and layout checks do not depend on the window
        // manager.
        resize(1366, 560);
        return tab;
    }

    // Each row's columns joined with '|', with NULL shown as "<null>", as the expectations read.
    QStringList rows(const QString& sql) { return test::rows(*db, sql); }

    // Declared first, so it is set before the constructor body inserts it.
    const QString personCode = validCode(QStringLiteral("RSSMRA80A01H501"));
    TestHome home;
    std::unique_ptr<Database> db;
    ScriptedDialogs dialogs;
    RunSettings settings;
    ResponseSelection selection;
    EntryFields fields{entryFieldNames()};
    SubjectStandIn subject{};
    // The header's date and number: an off-account save copies them into DATA_RISPOSTA
    // (05/03/2026), DTRIS (20260305) and NUMERO_PROGRESSIVO (4).
    AnswerHeader header{QStringLiteral("05/03/2026"), QStringLiteral("4")};
    ErrorBar* errors = nullptr;
    std::unique_ptr<ResponseContext> context;
    MunicipalityListLoader* loader = nullptr;
    CodeListBinding* binding = nullptr;
    EntryFieldRules* rules = nullptr;
};

template <typename W = QLineEdit> W* child(QWidget* parent, const QString& name)
{
    auto* w = parent->findChild<W*>(name);
    // Warns with the name, so a missing widget is named in the output before the caller's check
    // fails.
    if (!w)
        qWarning("no widget %s", qPrintable(name));
    return w;
}

void click(QWidget* tab, int cmd)
{
    // Command buttons are named "cmd(n)"; a hidden button fails the test rather than being
    // clicked.
    auto* button = child<QPushButton>(tab, QStringLiteral("cmd(%1)").arg(cmd));
    QVERIFY(button && button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
}

void type(QWidget* tab, const QString& name, const QString& text)
{
    auto* edit = child(tab, name);
    QVERIFY(edit);
    // Focus, clear and real key clicks, so the field's own key handling and input checks apply as
    // to a user.
    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit, text);
}

// A choice in a list, as a click on one of its entries makes it.
void choose(QWidget* tab, const QString& name, const QString& text)
{
    auto* combo = child<QComboBox>(tab, name);
    QVERIFY(combo);
    // Empty text selects index -1, which clears the choice; MatchFixedString finds "roma" as
    // "ROMA".
    const int index = text.isEmpty() ? -1 : combo->findText(text, Qt::MatchFixedString);
    combo->setCurrentIndex(index);
    // Editable combos with no match keep the text typed, as a user typing into them would.
    if (index < 0 && combo->isEditable())
        combo->setEditText(text);
    // setCurrentIndex does not emit textActivated, which Qt emits only for user choices, so the
    // tab's reaction to a click is triggered here.
    Q_EMIT combo->textActivated(text);
}

void leave(QWidget* field)
{
    // A FocusOut sent straight to the field runs its on-leave handling without moving focus, for
    // example 1234,5 becoming 1.234,50.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(field, &out);
}

QString text(QWidget* tab, const QString& name)
{
    // Line edits are tried before combos; a missing name returns a marker, so the comparison fails
    // showing the name.
    if (auto* edit = tab->findChild<QLineEdit*>(name))
        return edit->text();
    if (auto* combo = tab->findChild<QComboBox*>(name))
        return combo->currentText();
    return QStringLiteral("<missing %1>").arg(name);
}

QStringList columnTexts(GridView* list, const QString& title)
{
    QStringList texts;
    // Looks up the column by title on every row and returns one text per row.
    for (int r = 0; r < list->grid()->rowCount(); ++r)
        texts << list->grid()->text(r, list->grid()->columnOf(title));
    return texts;
}

// The named widget that holds the window's focus (a combo's own text box counts as the combo).
QString focused(QWidget* window)
{
    // Climbs from the focus widget to the first ancestor with a name, so the combo's unnamed inner
    // editor reports as the combo.
    for (QWidget* w = window->focusWidget(); w; w = w->parentWidget())
        if (!w->objectName().isEmpty())
            return w->objectName();
    return {};
}

QString currentNumber(GridView* list)
{
    const QStringList values = list->selectedValues({QStringLiteral("Num")});
    // value(0) gives an empty string when nothing is selected.
    return values.value(0);
}

} // namespace

// One private slot per test; a _data slot supplies rows to the slot of the same name.
class TestLinkTabs : public QObject
{
    Q_OBJECT

  private slots:
    void linkChecks_data();
    void linkChecks();
    void linksOfANaturalAndALegalPerson();
    void offAccountChecks_data();
    void offAccountChecks();
    void offAccountTransactionsOfTwoSubjects();
    void offAccountDates_data();
    void offAccountDates();
    void offAccountByKeyboard();
    void refusedSave_data();
    void refusedSave();
    void screens();
};

// Each row fills a valid natural-person link and then changes the named fields
// ("field=text", a list by its name); Conferma then stops at the field and message.
void TestLinkTabs::linkChecks_data()
{
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("message");
    // Shared ending of the two date messages, typo included, so both rows compare against the same
    // text.
    const QString datePoint = QStringLiteral(" colllegamento non valida (Doppio click per calendario)");
    // An empty value after '=' makes choose clear the list, as no entry is chosen.
    QTest::newRow("no type") << QStringList{"cmb(5)="} << "cmb(5)"
                             << "Indicare il tipo di collegamento";
    QTest::newRow("no start") << QStringList{"tcol(2)="} << "tcol(2)"
                              << "Data inizio" + datePoint;
    // 31 April does not exist, so a well-formed but impossible date is rejected too.
    QTest::newRow("bad start") << QStringList{"tcol(2)=31/04/2021"} << "tcol(2)"
                               << "Data inizio" + datePoint;
    QTest::newRow("bad end") << QStringList{"tcol(3)=1/2/2020"} << "tcol(3)"
                             << "Data fine" + datePoint;
    QTest::newRow("no person type") << QStringList{"cmb(4)="} << "cmb(4)"
                                    << "Tipo persona non valido";
    QTest::newRow("PF without code") << QStringList{"tcol(4)="} << "tcol(4)"
                                     << "Codice Fiscale non indicato";
    // A PF person given an 11-digit VAT number fails the code check, not the missing-code check.
    QTest::newRow("PF with a VAT number") << QStringList{"tcol(4)=01234567890"} << "tcol(4)"
                                          << "Codice Fiscale errato";
    QTest::newRow("PF without surname") << QStringList{"tcol(8)="} << "tcol(8)"
                                        << "Indicare il Cognome/Nome della Persona Fisica";
    // Switching to PNF with no VAT number points at tcol(5), though the change was made in cmb(4).
    QTest::newRow("PNF without VAT number") << QStringList{"cmb(4)=PNF"} << "tcol(5)"
                                            << "Partita IVA non indicata";
    QTest::newRow("PNF with only a VAT number")
        << QStringList{"cmb(4)=PNF", "tcol(5)=01234567890"} << "tcol(6)"
        << "Indicare la Denominazione della Persona Giuridica";
}

void TestLinkTabs::linkChecks()
{
    QFETCH(QStringList, changes);
    QFETCH(QString, field);
    QFETCH(QString, message);
    TabHost host;
    host.selectPerson();
    auto* tab = host.host<TabCollegamenti>();
    host.show();
    tab->loadList();
    // cmd(13) starts a new link. The fields below make a valid natural-person link before the
    // row's changes are applied.
    click(tab, 13);
    choose(tab, "cmb(5)", "Delegato");
    // Typed without separators; the tab accepts this short form as 01/02/2020.
    type(tab, "tcol(2)", "01022020");
    choose(tab, "cmb(4)", "PF");
    type(tab, "tcol(4)", host.personCode);
    type(tab, "tcol(8)", "VERDI");
    for (const QString& change : changes) {
        // section('=', 1) takes everything after the first '=', so an empty value clears the field
        // or the list.
        const QString name = change.section('=', 0, 0);
        const QString value = change.section('=', 1);
        if (name.startsWith("cmb"))
            choose(tab, name, value);
        else
            type(tab, name, value);
    }
    // cmd(15) is Conferma. The error bar must name the message and the field, the tab must stay in
    // adding mode, and no row may be stored.
    click(tab, 15);
    QCOMPARE(host.errors->message(), message);
    QVERIFY(host.errors->field());
    QCOMPARE(host.errors->field()->objectName(), field);
    QVERIFY(tab->adding());
    QCOMPARE(host.rows("SELECT COUNT(*) FROM B_COLLEGAMENTI"), QStringList{"0"});
}

void TestLinkTabs::linksOfANaturalAndALegalPerson()
{
    TabHost host;
    host.selectPerson();
    auto* tab = host.host<TabCollegamenti>();
    host.show();
    tab->loadList();
    // Before adding, the detail fields and Conferma are hidden.
    QVERIFY(!child(tab, "tcol(4)")->isVisible());
    QVERIFY(!child<QPushButton>(tab, "cmd(15)")->isVisible());

    // A natural person, open-ended, without an address.
    click(tab, 13);
    // The first link is number 1, and the state defaults to ITA / ITALIA.
    QCOMPARE(text(tab, "tcol(0)"), "1");
    QCOMPARE(text(tab, "tcol(13)"), "ITA");
    QCOMPARE(text(tab, "sta(3)"), "ITALIA");
    // Adding puts focus on the link type list.
    QCOMPARE(focused(&host), "cmb(5)");
    choose(tab, "cmb(5)", "Garante");
    // Choosing "Garante" shows its code 2 in tcol(1).
    QCOMPARE(text(tab, "tcol(1)"), "2");
    // Six digits ddmmyy become 01/02/2020 once saved.
    type(tab, "tcol(2)", "010220");
    choose(tab, "cmb(4)", "PF");
    // A lower-case code passes the check and is stored as typed in CF_SC, as the first expected
    // row shows.
    type(tab, "tcol(4)", host.personCode.toLower());
    type(tab, "tcol(7)", "LUCA");
    type(tab, "tcol(8)", "VERDI");
    click(tab, 15);
    QVERIFY(!host.errors->isVisible());
    QVERIFY(!tab->adding());
    QCOMPARE(columnTexts(tab->list(), "Num"), QStringList{"1"});
    QCOMPARE(text(tab, "tcol(2)"), "01/02/2020");
    // The end date may stay empty for an open-ended link.
    QCOMPARE(text(tab, "tcol(3)"), "");
    QCOMPARE(text(tab, "cmb(5)"), "Garante");

    // A legal person with an Italian address from the municipality list.
    click(tab, 13);
    QCOMPARE(text(tab, "tcol(0)"), "2");
    QCOMPARE(text(tab, "tcol(4)"), "");
    choose(tab, "cmb(5)", "Delegato");
    type(tab, "tcol(2)", "15/03/2021");
    // A dotted date is accepted and shown as 16/03/2022.
    type(tab, "tcol(3)", "16.03.2022");
    choose(tab, "cmb(4)", "PNF");
    type(tab, "tcol(5)", "09876543210");
    type(tab, "tcol(6)", "BETA SRL");
    type(tab, "tcol(9)", "VIA ROMA 1");
    // Choosing a foreign state first shows that the municipality choice then overrides it with ITA
    // / ITALIA, along with CAP and province.
    choose(tab, "sta(3)", "FRANCIA");
    QCOMPARE(text(tab, "tcol(13)"), "FRA");
    choose(tab, "com(4)", "roma");
    QCOMPARE(text(tab, "tcol(10)"), "00100");
    QCOMPARE(text(tab, "tcol(12)"), "RM");
    QCOMPARE(text(tab, "tcol(13)"), "ITA");
    QCOMPARE(text(tab, "sta(3)"), "ITALIA");
    click(tab, 15);
    QVERIFY(!host.errors->isVisible());
    QCOMPARE(columnTexts(tab->list(), "Num"), (QStringList{"1", "2"}));
    QCOMPARE(currentNumber(tab->list()), "2");
    // Both links belong to the natural person (CF) and account C1, numbered 1 and 2 in PROG_COL,
    // with TIPO_COLLEGAMENTO as the list's code.
    QCOMPARE(
        host.rows("SELECT CF, PIVA, NUMERO_RAPPORTO, PROG_COL, TIPO_COLLEGAMENTO, TIPOPF, CF_SC, PIVA_SC, "
                  "DENOMINAZIONEPNF, NOME, COGNOME, SVIA, SCAP, SCOMUNE, SPROVINCIA, SSTATO "
                  "FROM B_COLLEGAMENTI ORDER BY PROG_COL"),
        (QStringList{host.personCode + "||C1|1|2|PF|" + host.personCode.toLower() + "|||LUCA|VERDI|||||ITA",
                     host.personCode + "||C1|2|1|PNF||09876543210|BETA SRL|||VIA ROMA 1|00100|ROMA|RM|ITA"}));
    QCOMPARE(text(tab, "tcol(3)"), "16/03/2022");
    // Saving links changes neither ESISTONO_OEXTRA nor DATA_RISPOSTA.
    QCOMPARE(host.rows("SELECT ESISTONO_OEXTRA, DATA_RISPOSTA FROM A_DATIGENERALI"), QStringList{"0|<null>"});

    // The first link is changed, not added again.
    tab->list()->selectRow(0);
    // Emitting rowActivated opens the selected link for editing, as a double click would.
    Q_EMIT tab->list()->rowActivated(0);
    QCOMPARE(text(tab, "tcol(8)"), "VERDI");
    type(tab, "tcol(8)", "BIANCHI");
    click(tab, 15);
    // The update keeps PROG_COL 1; the PNF link has no COGNOME.
    QCOMPARE(host.rows("SELECT PROG_COL, COGNOME FROM B_COLLEGAMENTI ORDER BY PROG_COL"),
             (QStringList{"1|BIANCHI", "2|"}));
    // After saving, the changed link stays selected.
    QCOMPARE(currentNumber(tab->list()), "1");

    // The legal person holds an account of the same number: it sees none of these
    // links and numbers its own from 1.
    host.selectCompany();
    tab->loadList();
    QCOMPARE(tab->list()->grid()->rowCount(), 0);
    click(tab, 13);
    QCOMPARE(text(tab, "tcol(0)"), "1");
    // cmd(16) cancels the new link, leaving adding mode without storing anything.
    click(tab, 16);
    QVERIFY(!tab->adding());

    // Elimina: No keeps the link, Yes removes it.
    host.selectPerson();
    tab->loadList();
    // The No answer is queued before cmd(14) is pressed, so the question finds it.
    host.dialogs.answer(Answer::No);
    click(tab, 14);
    QCOMPARE(host.dialogs.last().text, "Sei sicuro di voler cancellare questo collegamento?");
    QCOMPARE(host.dialogs.last().title, "Conferma Eliminazione Definitiva");
    QCOMPARE(host.rows("SELECT COUNT(*) FROM B_COLLEGAMENTI"), QStringList{"2"});
    host.dialogs.answer(Answer::Yes);
    click(tab, 14);
    // Deleting link 1 leaves link 2 with its number; remaining links are not renumbered.
    QCOMPARE(columnTexts(tab->list(), "Num"), QStringList{"2"});
    QCOMPARE(host.dialogs.unscripted, 0);
}

// A valid off-account transaction with the named fields changed ("field=text").
void TestLinkTabs::offAccountChecks_data()
{
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("message");
    // A date with day 32 is rejected with the registration date's message.
    QTest::newRow("bad registration date")
        << QStringList{"topx(1)=32/01/2024"} << "topx(1)"
        << "Data REGISTRAZIONE operazione non valida (Doppio click per calendario)";
    QTest::newRow("bad value date") << QStringList{"topx(2)=ab/cd/ef"} << "topx(2)"
                                    << "Data VALUTA operazione non valida (Doppio click per calendario)";
    QTest::newRow("no amount") << QStringList{"topx(4)="} << "topx(4)"
                               << "Importo operazione non valido";
    QTest::newRow("amount no number") << QStringList{"topx(4)=abc"} << "topx(4)"
                                      << "Importo operazione non valido";
    QTest::newRow("bad sign") << QStringList{"topx(5)=x"} << "topx(5)"
                              << "Segno operazione non valido (indicare + oppure -)";
    QTest::newRow("no type") << QStringList{"cmb(6)=Sconosciuto"} << "cmb(6)"
                             << "Codice indagine (tipo movimento) non valido";
    QTest::newRow("no description") << QStringList{"topx(7)="} << "topx(7)"
                                    << "Descrizione operazione non valida";
    QTest::newRow("no executor") << QStringList{"topx(8)="} << "topx(8)"
                                 << "Codice fiscale Esecutore non valido";
    // The trailing '?' is replaced in offAccountChecks by a wrong check character.
    QTest::newRow("wrong check character") << QStringList{"topx(8)=RSSMRA80A01H501?"} << "topx(8)"
                                           << "Codice Fiscale errato";
}

void TestLinkTabs::offAccountChecks()
{
    QFETCH(QStringList, changes);
    QFETCH(QString, field);
    QFETCH(QString, message);
    TabHost host;
    host.selectPerson();
    auto* tab = host.host<TabExtraconto>();
    host.show();
    tab->loadList();
    // cmd(18) starts a new transaction with the natural person proposed as executor. The fields
    // below make it valid, with the dates left empty as offAccountDates allows.
    click(tab, 18);
    type(tab, "topx(4)", "10");
    type(tab, "topx(5)", "-");
    choose(tab, "cmb(6)", "Prelievo");
    type(tab, "topx(7)", "Contanti");
    for (QString change : changes) {
        const QString name = change.section('=', 0, 0);
        QString value = change.section('=', 1);
        if (value.endsWith('?')) // a code whose check character is wrong
            value = validCode(value.chopped(1)).chopped(1) +
                    (validCode(value.chopped(1)).endsWith('A') ? QChar('B') : QChar('A'));
        if (name.startsWith("cmb"))
            choose(tab, name, value);
        else
            type(tab, name, value);
    }
    // cmd(19) confirms. A refused check stores nothing and leaves the header flag at 0.
    click(tab, 19);
    QCOMPARE(host.errors->message(), message);
    QVERIFY(host.errors->field());
    QCOMPARE(host.errors->field()->objectName(), field);
    QVERIFY(tab->adding());
    QCOMPARE(host.rows("SELECT COUNT(*) FROM B_OEXTRA"), QStringList{"0"});
    QCOMPARE(host.rows("SELECT ESISTONO_OEXTRA FROM A_DATIGENERALI"), QStringList{"0"});
}

void TestLinkTabs::offAccountTransactionsOfTwoSubjects()
{
    TabHost host;
    host.selectPerson();
    auto* tab = host.host<TabExtraconto>();
    host.show();
    tab->loadList();
    // The currency box only appears while a transaction is being added or shown.
    QVERIFY(!child(tab, "topx(1)")->isVisible());
    QVERIFY(!tab->currency()->isVisible());

    // The natural person is proposed as the executor; the amount takes its format
    // and the sign "+" when it is left.
    click(tab, 18);
    QCOMPARE(text(tab, "topx(0)"), "1");
    QCOMPARE(text(tab, "topx(8)"), host.personCode);
    QCOMPARE(text(tab, "topx(9)"), "MARIO");
    QCOMPARE(text(tab, "topx(10)"), "ROSSI");
    // New transactions propose EUR.
    QCOMPARE(tab->currency()->value(), "EUR");
    QVERIFY(tab->currency()->isVisible());
    QCOMPARE(focused(&host), "topx(1)");
    type(tab, "topx(1)", "05/01/2024");
    type(tab, "topx(4)", "1234,5");
    leave(child(tab, "topx(4)"));
    QCOMPARE(text(tab, "topx(4)"), "1.234,50");
    QCOMPARE(text(tab, "topx(5)"), "+");
    choose(tab, "cmb(6)", "Bonifico in partenza");
    QCOMPARE(text(tab, "topx(6)"), "01");
    type(tab, "topx(7)", "Bonifico");
    click(tab, 19);
    QVERIFY(!host.errors->isVisible());
    // The first save updates the request header: flag 1, the header's date in two forms, number 4
    // and NUMERO_TOTALE 1.
    QCOMPARE(host.rows("SELECT ESISTONO_OEXTRA, DATA_RISPOSTA, DTRIS, NUMERO_PROGRESSIVO, NUMERO_TOTALE "
                       "FROM A_DATIGENERALI"),
             QStringList{"1|05/03/2026|20260305|4|1"});

    // The legal person: no executor proposed, the next number of the request.
    host.selectCompany();
    tab->loadList();
    click(tab, 18);
    // Numbering runs over the whole request, so the legal person's first transaction is 2, unlike
    // links, which are numbered per subject.
    QCOMPARE(text(tab, "topx(0)"), "2");
    QCOMPARE(text(tab, "topx(8)"), "");
    type(tab, "topx(4)", "99");
    type(tab, "topx(5)", "-");
    choose(tab, "cmb(6)", "Prelievo");
    type(tab, "topx(7)", "Prelievo");
    click(tab, 19);
    // With no executor proposed for a legal person, the executor check stops the save.
    QCOMPARE(host.errors->message(), "Codice fiscale Esecutore non valido");
    // Hides the error before retrying with a valid executor.
    host.errors->closeError();
    const QString executor = validCode(QStringLiteral("BNCLGU70B02F205"));
    type(tab, "topx(8)", executor);
    tab->currency()->setCode(QStringLiteral("USD"));
    click(tab, 19);
    QVERIFY(!host.errors->isVisible());
    QCOMPARE(columnTexts(tab->list(), "Num"), (QStringList{"1", "2"}));
    QCOMPARE(currentNumber(tab->list()), "2");
    // IMPORTO is stored with a dot decimal (1234.5), and the PNF row carries only PIVA.
    QCOMPARE(host.rows("SELECT CF, PIVA, PROG_OPX, CODICE_EXTRACONTO, CODICE_INDAGINE, DESCRIZIONE, SEGNO, "
                       "IMPORTO, DIVISA, CF_ESECUTORE FROM B_OEXTRA ORDER BY PROG_OPX"),
             (QStringList{host.personCode + "||1|0|01|Bonifico|+|1234.5|EUR|" + host.personCode,
                          "|01234567890|2|0|02|Prelievo|-|99|USD|" + executor}));

    // The natural person's transaction, opened while the legal person is current,
    // stays the natural person's when it is changed and when it is deleted.
    tab->list()->selectRow(0);
    Q_EMIT tab->list()->rowActivated(0);
    QCOMPARE(text(tab, "topx(7)"), "Bonifico");
    // The reopened record shows its own currency, not the USD chosen last.
    QCOMPARE(tab->currency()->value(), "EUR");
    type(tab, "topx(7)", "Bonifico estero");
    click(tab, 19);
    QCOMPARE(host.rows("SELECT CF, PROG_OPX, DESCRIZIONE FROM B_OEXTRA ORDER BY PROG_OPX"),
             (QStringList{host.personCode + "|1|Bonifico estero", "|2|Prelievo"}));
    QCOMPARE(currentNumber(tab->list()), "1");
    host.dialogs.answer(Answer::Yes);
    click(tab, 17);
    QCOMPARE(host.dialogs.last().text, "Sei sicuro di voler cancellare questa operazione ExtraConto?");
    // Only the legal person's transaction remains, so ESISTONO_OEXTRA stays 1.
    QCOMPARE(host.rows("SELECT CF, PIVA, PROG_OPX FROM B_OEXTRA"), QStringList{"|01234567890|2"});
    QCOMPARE(host.rows("SELECT ESISTONO_OEXTRA FROM A_DATIGENERALI"), QStringList{"1"});
    QCOMPARE(host.dialogs.unscripted, 0);
}

// The dates may stay empty; what is typed is stored as the normalised date.
void TestLinkTabs::offAccountDates_data()
{
    QTest::addColumn<QString>("registration");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shownRegistration");
    QTest::addColumn<QString>("shownValue");
    QTest::newRow("empty") << ""
                           << ""
                           << ""
                           << "";
    // ddmmyy and dotted forms are normalised; 29/02/2024 also checks a leap day.
    QTest::newRow("short forms") << "010224"
                                 << "02.02.2024"
                                 << "01/02/2024"
                                 << "02/02/2024";
    QTest::newRow("value only") << ""
                                << "29/02/2024"
                                << ""
                                << "29/02/2024";
}

void TestLinkTabs::offAccountDates()
{
    QFETCH(QString, registration);
    QFETCH(QString, value);
    QFETCH(QString, shownRegistration);
    QFETCH(QString, shownValue);
    TabHost host;
    host.selectPerson();
    auto* tab = host.host<TabExtraconto>();
    host.show();
    tab->loadList();
    click(tab, 18);
    type(tab, "topx(1)", registration);
    type(tab, "topx(2)", value);
    type(tab, "topx(4)", "1");
    type(tab, "topx(5)", "+");
    choose(tab, "cmb(6)", "Prelievo");
    type(tab, "topx(7)", "Prelievo");
    click(tab, 19);
    // On failure, the error bar's message is printed.
    QVERIFY2(!host.errors->isVisible(), qPrintable(host.errors->message()));
    QCOMPARE(text(tab, "topx(1)"), shownRegistration);
    QCOMPARE(text(tab, "topx(2)"), shownValue);
    // Read back through a fresh load of the list and record.
    tab->loadList();
    QCOMPARE(text(tab, "topx(1)"), shownRegistration);
    QCOMPARE(text(tab, "topx(2)"), shownValue);
}

// An off-account transaction typed with Enter from field to field and confirmed
// with Ctrl+Enter, without a mouse event.
void TestLinkTabs::offAccountByKeyboard()
{
    TabHost host;
    host.selectPerson();
    auto* tab = host.host<TabExtraconto>();
    host.show();
    // Key events go to the focus widget of the active window, so the host must be active first.
    QApplication::setActiveWindow(&host);
    QVERIFY(QTest::qWaitForWindowActive(&host));
    tab->loadList();
    // click() presses the button without a mouse event, leaving focus handling to the tab.
    tab->button(18)->click();
    // Each step names the field expected to hold focus, then what to type. The empty name is the
    // currency box, which the focus check skips. "cmb(6)=2" means two Down presses, and the empty
    // sign takes "+".
    const QStringList steps{"topx(1)=05012024", "topx(2)=06012024", "=usd", "topx(4)=10,5", "topx(5)=",
                            "cmb(6)=2",         "topx(7)=Contanti"};
    for (const QString& step : steps) {
        const QString name = step.section('=', 0, 0);
        QWidget* field = QApplication::focusWidget();
        QVERIFY(field);
        if (!name.isEmpty())
            QCOMPARE(focused(&host), name);
        if (name.startsWith("cmb")) // a list entry is chosen with the arrow keys
            for (int i = 0; i < step.section('=', 1).toInt(); ++i)
                QTest::keyClick(field, Qt::Key_Down);
        else
            QTest::keyClicks(field, step.section('=', 1));
        // Return moves focus to the next field in the tab's order.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    // After the description, focus reaches the executor, which is already filled.
    QCOMPARE(focused(&host), "topx(8)");
    // Leaving the amount formats "10,5" as "10,50".
    QCOMPARE(text(tab, "topx(4)"), "10,50");
    QCOMPARE(text(tab, "topx(5)"), "+");
    // Ctrl+Return confirms from any field.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
    QVERIFY2(!host.errors->isVisible(), qPrintable(host.errors->message()));
    // The keyboard-chosen currency is stored as USD, and two Down presses chose code 02.
    QCOMPARE(
        host.rows("SELECT PROG_OPX, DIVISA, IMPORTO, SEGNO, CODICE_INDAGINE, CF_ESECUTORE FROM B_OEXTRA"),
        QStringList{"1|USD|10.5|+|02|" + host.personCode});
    QVERIFY(!tab->adding());
}

// The database refuses the save: a message names the reason, nothing is kept, the
// tab stays in adding mode.
void TestLinkTabs::refusedSave_data()
{
    QTest::addColumn<bool>("offAccount");
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("message");
    QTest::newRow("link") << false
                          << "CREATE TRIGGER refuse BEFORE INSERT ON B_COLLEGAMENTI "
                             "BEGIN SELECT RAISE(ABORT, 'collegamento rifiutato'); END"
                          << "Errore nella registrazione del collegamento: ";
    QTest::newRow("off-account header") << true
                                        << "CREATE TRIGGER refuse BEFORE UPDATE ON A_DATIGENERALI "
                                           "BEGIN SELECT RAISE(ABORT, 'intestazione rifiutata'); END"
                                        << "Errore nella registrazione dell'operazione extraconto: ";
}

void TestLinkTabs::refusedSave()
{
    // RAISE(ABORT) is SQLite syntax, so a server backend skips.
    if (TestHome::onServer())
        QSKIP("the refusal is an SQLite trigger");
    QFETCH(bool, offAccount);
    QFETCH(QString, trigger);
    QFETCH(QString, message);
    TabHost host;
    host.selectPerson();
    // The trigger exists before the tab is built, so the first save meets it.
    QVERIFY(!host.db->exec(trigger));
    QWidget* tab = nullptr;
    if (offAccount) {
        auto* t = host.host<TabExtraconto>();
        host.show();
        t->loadList();
        click(t, 18);
        type(t, "topx(4)", "5");
        type(t, "topx(5)", "+");
        choose(t, "cmb(6)", "Prelievo");
        type(t, "topx(7)", "Prelievo");
        click(t, 19);
        QVERIFY(t->adding());
        tab = t;
    } else {
        auto* t = host.host<TabCollegamenti>();
        host.show();
        t->loadList();
        click(t, 13);
        choose(t, "cmb(5)", "Delegato");
        type(t, "tcol(2)", "01/01/2020");
        choose(t, "cmb(4)", "PNF");
        type(t, "tcol(5)", "09876543210");
        type(t, "tcol(6)", "BETA SRL");
        click(t, 15);
        QVERIFY(t->adding());
        tab = t;
    }
    // Exactly one dialog, a critical one, naming the save and the database's reason.
    QCOMPARE(host.dialogs.shown.size(), 1);
    QVERIFY2(host.dialogs.last().text.startsWith(message), qPrintable(host.dialogs.last().text));
    QVERIFY(host.dialogs.last().text.contains("rifiutat"));
    QCOMPARE(host.dialogs.last().icon, Icon::Critical);
    // Neither the rejected link nor the off-account row is left behind.
    QCOMPARE(host.rows("SELECT COUNT(*) FROM B_COLLEGAMENTI"), QStringList{"0"});
    QCOMPARE(host.rows("SELECT COUNT(*) FROM B_OEXTRA"), QStringList{"0"});
    // The header keeps ESISTONO_OEXTRA 0 and DATA_RISPOSTA NULL.
    QCOMPARE(host.rows("SELECT ESISTONO_OEXTRA, DATA_RISPOSTA FROM A_DATIGENERALI"), QStringList{"0|<null>"});
    QVERIFY(tab->isVisible());
}

// Pictures of both tabs, filled and adding, for a person to look at (VESPO_SCREENS=folder).
void TestLinkTabs::screens()
{
    // Only runs when VESPO_SCREENS names a folder.
    const QString folder = qEnvironmentVariable("VESPO_SCREENS");
    if (folder.isEmpty())
        QSKIP("VESPO_SCREENS names no folder");
    {
        TabHost host;
        host.selectPerson();
        auto* tab = host.host<TabCollegamenti>();
        // Larger than the 1366x560 set by host(), for fuller pictures.
        host.resize(1366, 768);
        host.show();
        tab->loadList();
        click(tab, 13);
        QVERIFY(host.grab().save(folder + "/collegamenti_aggiungi.png"));
        choose(tab, "cmb(5)", "Delegato");
        type(tab, "tcol(2)", "01022020");
        choose(tab, "cmb(4)", "PNF");
        type(tab, "tcol(5)", "09876543210");
        type(tab, "tcol(6)", "BETA SRL");
        type(tab, "tcol(9)", "VIA ROMA 1");
        choose(tab, "com(4)", "ROMA");
        click(tab, 15);
        QVERIFY(host.grab().save(folder + "/collegamenti.png"));
    }
    TabHost host;
    host.selectPerson();
    auto* tab = host.host<TabExtraconto>();
    host.resize(1366, 768);
    host.show();
    tab->loadList();
    click(tab, 18);
    QVERIFY(host.grab().save(folder + "/extraconto_aggiungi.png"));
    type(tab, "topx(1)", "05/01/2024");
    type(tab, "topx(4)", "1234,5");
    type(tab, "topx(5)", "+");
    choose(tab, "cmb(6)", "Bonifico in partenza");
    type(tab, "topx(7)", "Bonifico");
    click(tab, 19);
    QVERIFY(host.grab().save(folder + "/extraconto.png"));
    // Opens the currency list so the last picture shows it.
    tab->currency()->toggleList();
    QVERIFY(host.grab().save(folder + "/extraconto_divisa.png"));
}

// QTEST_MAIN provides main with a QApplication; the moc include is needed for the Q_OBJECT class
// in this .cpp.
QTEST_MAIN(TestLinkTabs)
#include "test_link_tabs.moc"
