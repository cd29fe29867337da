/*
 * Shows the off-account transactions of the selected request in a list, with a form that loads,
 * adds, deletes and saves one of them through OffAccountEntry. The list is read by request alone,
 * while loading and numbering use the current subject. m_owner keeps the subject of the loaded
 * record, so delete and update act on that subject and adds use the current one. A currency picker
 * sits on the tab itself above a fixed-size slot in the form. An event filter on the slot keeps
 * the picker over it whenever the slot moves, resizes or is shown.
 */
#include "TabExtraconto.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "CalendarButton.h"
#include "CurrencyList.h"
#include "Dialogs.h"
#include "EntryFormParts.h"
#include "FDivisa.h"
#include "GridView.h"
#include "RunSettings.h"

namespace vespo {

namespace {

using Field = TabExtraconto::Field;

// Holds one name for each of the 11 Fields except Count, and is given to m_fields at construction.
const TabExtraconto::Fields::Names fieldNames{{
    {Field::Number, "topx(0)"},
    {Field::RegistrationDate, "topx(1)"},
    {Field::ValueDate, "topx(2)"},
    {Field::Amount, "topx(4)"},
    {Field::Sign, "topx(5)"},
    {Field::KindList, "cmb(6)"},
    {Field::KindCode, "topx(6)"},
    {Field::Description, "topx(7)"},
    {Field::ExecutorFiscalCode, "topx(8)"},
    {Field::ExecutorFirstName, "topx(9)"},
    {Field::ExecutorSurname, "topx(10)"},
}};

// The fields the workspace's field rules and code lists act on.
const std::pair<Field, EntryField> sharedFields[] = {
    {Field::RegistrationDate, EntryField::OffAccountRegistrationDate},
    {Field::Amount, EntryField::OffAccountAmount},
    {Field::Sign, EntryField::OffAccountSign},
    {Field::KindCode, EntryField::OffAccountKindCode},
    {Field::KindList, EntryField::OffAccountKindList},
    {Field::ExecutorFiscalCode, EntryField::OffAccountExecutorFiscalCode},
    {Field::ExecutorFirstName, EntryField::OffAccountExecutorFirstName},
    {Field::ExecutorSurname, EntryField::OffAccountExecutorSurname},
};

// Every entry here is read through line(), so each Field listed must be bound to a line edit.
// KindList is therefore absent.
const std::pair<Field, int> maxLengths[] = {
    {Field::Sign, 1},
    {Field::KindCode, 3},
    {Field::Description, 150},
    {Field::ExecutorFiscalCode, 16},
    {Field::ExecutorFirstName, 25},
    {Field::ExecutorSurname, 25},
};

} // namespace

TabExtraconto::TabExtraconto(ResponseContext& context, QWidget* parent)
    : EntityTab(context, {18, 17, 19, 20}, parent), m_entry(context.db), m_fields(fieldNames)
{
    m_list = new GridView(this);
    m_list->setObjectName(QStringLiteral("LVRopx"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setMinimumHeight(formparts::listHeight(m_list));
    // A negative row is ignored. Otherwise the record in that row's "Num" column is loaded.
    connect(m_list, &GridView::rowActivated, this, [this](int r) {
        if (r >= 0)
            loadRecord(m_list->grid()->text(r, m_list->grid()->columnOf(QStringLiteral("Num"))));
    });

    m_form = new QWidget(this);
    // The holder parameter lets the executor's fields belong to their group box instead of m_form.
    const auto edit = [this](Field f, QWidget* holder) { return m_fields.bind(f, new QLineEdit(holder)); };
    // One picker serves both calendar buttons. Settings are captured by reference, so the start
    // date is read when the lambda runs.
    const auto picker =
        CalendarButton::calendar([&settings = context.settings] { return formparts::startDate(settings); });
    // NoFocus keeps the calendar buttons out of the Tab and Enter sequence.
    const auto calendar = [&](int index, QLineEdit* field) {
        auto* button = new CalendarButton(index, field, picker, m_form);
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    };

    // Created in the order of the screen, which is the order Tab and Enter follow.
    QLineEdit* number = edit(Field::Number, m_form);
    QLineEdit* registration = edit(Field::RegistrationDate, m_form);
    QLineEdit* value = edit(Field::ValueDate, m_form);
    // The picker's list opens over the fields below it, so the picker stands on the
    // tab itself, kept over a slot of its closed size.
    m_currencySlot = new QWidget(m_form);
    // The slot reserves exactly the closed picker's size in the grid. The event filter makes the
    // slot's moves reach eventFilter.
    m_currencySlot->setFixedSize(FDivisa::closedWidth, FDivisa::closedHeight);
    m_currencySlot->installEventFilter(this);
    // The picker's parent is the tab, not m_form, so the grid does not manage it and placeCurrency
    // positions it by hand.
    m_currency = new FDivisa(CurrencyList(context.db), this);
    m_currency->setObjectName(QStringLiteral("FDivisa5"));
    // Enter and Tab go from the code box on to the amount; the list opens with a click.
    if (auto* arrow = m_currency->findChild<QWidget*>(QStringLiteral("frecciagiu")))
        arrow->setFocusPolicy(Qt::NoFocus);
    QLineEdit* amount = edit(Field::Amount, m_form);
    QLineEdit* sign = edit(Field::Sign, m_form);
    // The kind list is editable and sized for 40 characters, and typed text never adds a new item.
    auto* kinds = m_fields.bind(Field::KindList, new QComboBox(m_form));
    kinds->setEditable(true);
    kinds->setInsertPolicy(QComboBox::NoInsert);
    kinds->setMinimumContentsLength(40);
    kinds->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    QLineEdit* kindCode = edit(Field::KindCode, m_form);
    QLineEdit* description = edit(Field::Description, m_form);
    auto* executor = new QGroupBox(QStringLiteral("Esecutore"), m_form);
    QLineEdit* executorCode = edit(Field::ExecutorFiscalCode, executor);
    QLineEdit* executorFirstName = edit(Field::ExecutorFirstName, executor);
    QLineEdit* executorSurname = edit(Field::ExecutorSurname, executor);

    // Applies the limits from maxLengths: for example, Sign takes 1 character and Description 150.
    for (const auto& [f, length] : maxLengths)
        line(f)->setMaxLength(length);
    // The number is locked and disabled. Only setForm fills it, from the loaded record or from
    // nextNumber.
    formparts::lock(number);
    number->setEnabled(false);
    formparts::charWidth(number, 6);
    // The kind code is locked and disabled like the number, and it is among the shared fields the
    // code lists act on.
    formparts::lock(kindCode);
    kindCode->setEnabled(false);
    formparts::charWidth(kindCode, 4);
    formparts::dateWidth(registration);
    formparts::dateWidth(value);
    formparts::charWidth(amount, 18);
    // The amount is right-aligned in a box 18 characters wide.
    amount->setAlignment(Qt::AlignRight);
    formparts::charWidth(sign, 3);
    formparts::charWidth(executorCode, 17, QLatin1Char('M'));
    // The shared bindings must come after every widget exists, because m_fields.widget(own) is
    // read here.
    for (const auto& [own, shared] : sharedFields)
        m_context.fields.bind(shared, m_fields.widget(own));

    using formparts::caption;
    auto* grid = new QGridLayout(m_form);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    grid->addWidget(caption(QStringLiteral("Registrazione Num."), m_form), 0, 0);
    grid->addWidget(formparts::row(m_form, {number}), 0, 1);
    grid->addWidget(caption(QStringLiteral("Data Registrazione"), m_form), 0, 2);
    grid->addWidget(formparts::row(m_form, {registration, calendar(10, registration)}), 0, 3);
    grid->addWidget(caption(QStringLiteral("Data Valuta"), m_form), 0, 4);
    grid->addWidget(formparts::row(m_form, {value, calendar(11, value)}), 0, 5);

    grid->addWidget(caption(QStringLiteral("Divisa"), m_form), 1, 0);
    grid->addWidget(formparts::row(m_form, {m_currencySlot}), 1, 1);
    grid->addWidget(caption(QStringLiteral("Importo"), m_form), 1, 2);
    grid->addWidget(formparts::row(m_form, {amount}), 1, 3);
    grid->addWidget(caption(QStringLiteral("Segno"), m_form), 1, 4);
    grid->addWidget(formparts::row(m_form, {sign}), 1, 5);

    grid->addWidget(caption(QStringLiteral("Tipo Movimento (Indagine)"), m_form), 2, 0);
    // The kind list and its code share one cell that spans columns 1 to 5.
    grid->addWidget(formparts::row(m_form, {kinds, kindCode}), 2, 1, 1, 5);
    grid->addWidget(caption(QStringLiteral("Descrizione Movimento"), m_form), 3, 0);
    grid->addWidget(description, 3, 1, 1, 5);

    auto* people = new QGridLayout(executor);
    people->addWidget(caption(QStringLiteral("Codice Fiscale"), executor), 0, 0);
    people->addWidget(executorCode, 0, 1);
    people->addWidget(caption(QStringLiteral("Nome"), executor), 0, 2);
    people->addWidget(executorFirstName, 0, 3);
    people->addWidget(caption(QStringLiteral("Cognome"), executor), 0, 4);
    people->addWidget(executorSurname, 0, 5);
    people->setColumnStretch(3, 1);
    people->setColumnStretch(5, 1);
    // The executor group spans all six columns on row 4.
    grid->addWidget(executor, 4, 0, 1, 6);
    // Column 5 takes the spare width, so the other columns keep their natural widths.
    grid->setColumnStretch(5, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_form);
    layout->addWidget(buttonRow());
    // The picker is not in any layout, so it is hidden separately from the form and shown along
    // with it.
    m_form->hide();
    m_currency->hide();
    setViewing(false);
}

// Only the slot's Move, Resize and Show events place the picker. Returning false lets the slot
// still handle them, and every other object goes to EntityTab.
bool TabExtraconto::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_currencySlot) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
            placeCurrency();
            break;
        default:
            break;
        }
        return false;
    }
    return EntityTab::eventFilter(watched, event);
}

void TabExtraconto::placeCurrency()
{
    // Maps the slot's top-left corner into tab coordinates. For example, a slot at (120, 40)
    // inside m_form, with m_form at (0, 300) in the tab, puts the picker at (120, 340).
    m_currency->move(m_currencySlot->mapTo(this, QPoint(0, 0)));
    // raise() keeps the picker, and its opened list, drawn above the form widgets it overlaps.
    m_currency->raise();
}

// The key leaves out the account: transactions here belong to a subject of the request.
SubjectKey TabExtraconto::currentSubject() const
{
    const ResponseSelection& s = m_context.selection;
    return {s.request, s.subjectFiscalCode, s.subjectVatNumber};
}

// Reads a shared field as a line edit first, then as a list, and gives an empty string if neither
// is bound.
QString TabExtraconto::sharedText(EntryField f) const
{
    if (auto* edit = m_context.fields.as<QLineEdit>(f))
        return edit->text();
    if (auto* list = m_context.fields.as<QComboBox>(f))
        return list->currentText();
    return {};
}

// The list is filled by request alone. The number it returns is loaded, and 0 becomes an empty
// string.
void TabExtraconto::loadList()
{
    const int number = fillNumberedList(
        m_list, OffAccountEntry::listQuery(m_context.db.dialect()),
        OffAccountEntry::listParams(m_context.selection.request), m_context.selection.reselectOffAccount,
        QStringLiteral("Errore nella lettura delle operazioni extraconto: "), {false, false, false});
    loadRecord(number == 0 ? QString() : QString::number(number));
}

void TabExtraconto::loadRecord(const QString& number)
{
    // The record is looked up under the current subject, with the number trimmed before toInt.
    const auto found = m_entry.load(currentSubject(), number.trimmed().toInt());
    if (found.error)
        m_context.dialogs.message(QStringLiteral("Errore nella lettura dell'operazione extraconto: ") +
                                      found.error->describe(),
                                  programTitle(), Icon::Critical);
    // An error or a missing record clears m_owner, so no stale subject is left for deleteCurrent.
    if (!found.value) {
        m_owner = {};
        setForm({});
        m_form->hide();
        m_currency->hide();
        setViewing(false);
        return;
    }
    // The loaded record's own subject is kept for later deletes and updates.
    m_owner = found.value->subject();
    setForm(m_entry.formOf(*found.value));
    m_form->show();
    m_currency->show();
    // The picker is placed again straight after it is shown, so it lines up with the slot's
    // position at that moment.
    placeCurrency();
    setViewing(true);
}

// The currency is the picker's value. Every other value comes from the bound widgets.
OffAccountForm TabExtraconto::form() const
{
    OffAccountForm f;
    f.number = line(Field::Number)->text();
    f.registrationDate = line(Field::RegistrationDate)->text();
    f.valueDate = line(Field::ValueDate)->text();
    f.currency = m_currency->value();
    f.amount = line(Field::Amount)->text();
    f.sign = line(Field::Sign)->text();
    f.kindCode = line(Field::KindCode)->text();
    f.kindText = combo(Field::KindList)->currentText();
    f.description = line(Field::Description)->text();
    f.executorFiscalCode = line(Field::ExecutorFiscalCode)->text();
    f.executorFirstName = line(Field::ExecutorFirstName)->text();
    f.executorSurname = line(Field::ExecutorSurname)->text();
    return f;
}

void TabExtraconto::setForm(const OffAccountForm& f)
{
    line(Field::Number)->setText(f.number);
    line(Field::RegistrationDate)->setText(f.registrationDate);
    line(Field::ValueDate)->setText(f.valueDate);
    m_currency->setCode(f.currency);
    line(Field::Amount)->setText(f.amount);
    line(Field::Sign)->setText(f.sign);
    line(Field::KindCode)->setText(f.kindCode);
    formparts::setComboText(combo(Field::KindList), f.kindText);
    line(Field::Description)->setText(f.description);
    line(Field::ExecutorFiscalCode)->setText(f.executorFiscalCode);
    line(Field::ExecutorFirstName)->setText(f.executorFirstName);
    line(Field::ExecutorSurname)->setText(f.executorSurname);
}

// A new transaction starts in EUR. The subject type is trimmed before the test, so " PF " also
// copies the subject's fiscal code and names into the executor.
void TabExtraconto::prepareAdd()
{
    OffAccountForm f;
    f.currency = QStringLiteral("EUR");
    // A natural person as current subject is proposed as the executor.
    if (sharedText(EntryField::SubjectType).trimmed() == QStringLiteral("PF")) {
        f.executorFiscalCode = sharedText(EntryField::SubjectFiscalCode);
        f.executorFirstName = sharedText(EntryField::SubjectFirstName);
        f.executorSurname = sharedText(EntryField::SubjectSurname);
    }
    const auto next = m_entry.nextNumber(currentSubject());
    if (next.error)
        m_context.dialogs.message(QStringLiteral("Errore nella lettura delle operazioni extraconto: ") +
                                      next.error->describe(),
                                  programTitle(), Icon::Critical);
    else
        f.number = QString::number(next.value);
    // m_owner is cleared, because save() takes the current subject when adding.
    m_owner = {};
    setForm(f);
    m_form->show();
    m_currency->show();
    placeCurrency();
    line(Field::RegistrationDate)->setFocus();
}

QString TabExtraconto::deleteQuestion() const
{
    return QStringLiteral("Sei sicuro di voler cancellare questa operazione ExtraConto?");
}

// The delete uses m_owner, the subject the loaded record was saved for, and not the current
// selection.
bool TabExtraconto::deleteCurrent()
{
    if (auto error = m_entry.remove(m_owner, line(Field::Number)->text().trimmed().toInt())) {
        m_context.dialogs.message(QStringLiteral("Errore nella cancellazione dell'operazione extraconto: ") +
                                      error->describe(),
                                  programTitle(), Icon::Critical);
        return false;
    }
    return true;
}

bool TabExtraconto::save()
{
    OffAccountForm f = form();
    // check() may rewrite f. The currency, dates and amount are written back before the failure
    // test, so the user sees them even when saving stops.
    const auto failed = OffAccountEntry::check(f);
    // The currency, the dates and the amount take their checked form.
    m_currency->setCode(f.currency);
    line(Field::RegistrationDate)->setText(f.registrationDate);
    line(Field::ValueDate)->setText(f.valueDate);
    line(Field::Amount)->setText(f.amount);
    if (failed) {
        reportError(failed->field, failed->message);
        return false;
    }
    // A new record goes to the current subject. An update stays with the loaded record's subject.
    const SubjectKey owner = adding() ? currentSubject() : m_owner;
    const OffAccountEntry::Saved saved =
        m_entry.save(owner, f, adding(), m_context.header ? m_context.header() : AnswerHeader{});
    if (saved.error) {
        m_context.dialogs.message(QStringLiteral("Errore nella registrazione dell'operazione extraconto: ") +
                                      saved.error->describe(),
                                  programTitle(), Icon::Critical);
        return false;
    }
    // The saved number is stored before loadList, so the refreshed list selects it and loads it
    // again.
    m_context.selection.reselectOffAccount = saved.number;
    loadList();
    return true;
}

} // namespace vespo
