/*
 * Shows the transactions of the selected account in a list, with a panel of fields that loads,
 * adds, deletes and saves one of them through AccountTransactionEntry, keyed by request and
 * account. The fields live in the array m_tope, indexed like their tope(n) names; index 3 gets no
 * widget. Some of them, plus the kind list, are bound into the shared context.fields. A currency
 * picker is held in a CurrencySlot. An import button opens FImport, which refreshes the list after
 * an import. After each load or save, showForm writes a form back into the fields and sets the
 * kind list from the code's description.
 */
#include "TabOperazioni.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <QVBoxLayout>

#include "CalendarButton.h"
#include "CurrencyList.h"
#include "CurrencySlot.h"
#include "Dialogs.h"
#include "EntryFormParts.h"
#include "ErrorBar.h"
#include "FDivisa.h"
#include "FImport.h"
#include "GridView.h"

namespace vespo {

namespace {

// Maximum lengths of the text fields, by index of tope (0: no limit).
constexpr int maxLength[11] = {0, 0, 0, 0, 0, 1, 3, 16, 25, 25, 150};

// Pairs an index into m_tope with the shared field it is bound to.
struct Bound
{
    int index;
    EntryField field;
};
// The fields the entry rules and code lists act on; the others are named tope(n) here.
constexpr Bound boundFields[] = {{1, EntryField::RegistrationDate},
                                 {4, EntryField::Amount},
                                 {5, EntryField::Sign},
                                 {6, EntryField::KindCode},
                                 {7, EntryField::ExecutorFiscalCode},
                                 {8, EntryField::ExecutorFirstName},
                                 {9, EntryField::ExecutorSurname}};

using formparts::caption;
using formparts::charsWidth;
using formparts::dateWidth;
using formparts::listHeight;

} // namespace

// The four numbers passed to EntityTab are kept as given.
TabOperazioni::TabOperazioni(ResponseContext& context, QWidget* parent)
    : EntityTab(context, {9, 10, 11, 12}, parent), m_entry(context.db), m_lookup(context.db)
{
    setObjectName(QStringLiteral("TabOperazioni"));
    auto* layout = new QVBoxLayout(this);
    m_list = new GridView(this);
    m_list->setObjectName(QStringLiteral("LVRope"));
    m_list->setMinimumHeight(listHeight(m_list));
    // Row activation goes through rowChosen, which turns the row into a record number.
    connect(m_list, &GridView::rowActivated, this, &TabOperazioni::rowChosen);
    layout->addWidget(m_list, 1);

    m_fields = new QWidget(this);
    m_fields->setObjectName(QStringLiteral("OPEcampi"));
    // The hidden panel keeps its space, so the list's height does not jump when a record is
    // cleared or loaded.
    QSizePolicy keep = m_fields->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_fields->setSizePolicy(keep);
    buildFields(m_fields);
    layout->addWidget(m_fields);

    // "Import da Excel": the account's transactions from a spreadsheet.
    m_import = new QPushButton(QStringLiteral("Import da Excel"), this);
    m_import->setObjectName(QStringLiteral("ImportExcel"));
    // The button never becomes the default button, so it is pressed only by a click.
    m_import->setAutoDefault(false);
    connect(m_import, &QPushButton::clicked, this, &TabOperazioni::importFromSheet);
    // The shared button row stretches, and the import button sits at the right after a 24-pixel
    // gap.
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(buttonRow(), 1);
    bottom->addSpacing(24);
    bottom->addWidget(m_import);
    layout->addLayout(bottom);
    setViewing(false);
}

void TabOperazioni::buildFields(QWidget* panel)
{
    // Indexes 0 to 10 get line edits, except 3. A limit of 0 leaves a field unlimited, so 1, 2 and
    // 4 take any length.
    for (int i = 0; i <= 10; ++i) {
        if (i == 3)
            continue;
        auto* edit = new QLineEdit(panel);
        edit->setObjectName(QStringLiteral("tope(%1)").arg(i));
        if (maxLength[i] > 0)
            edit->setMaxLength(maxLength[i]);
        m_tope[std::size_t(i)] = edit;
    }
    // The binding happens after the loop, because every bound index (1, 4–9) must already have its
    // widget.
    for (const Bound& b : boundFields)
        m_context.fields.bind(b.field, m_tope[std::size_t(b.index)]);
    const auto tope = [this](int i) { return m_tope[std::size_t(i)]; };
    // The number (0) and the kind code (6) are disabled, so the user cannot type them.
    tope(0)->setEnabled(false);
    tope(6)->setEnabled(false);
    m_kinds = m_context.fields.bind(EntryField::KindList, new QComboBox(panel));
    m_kinds->setMinimumContentsLength(20);
    m_kinds->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

    // The picker's parent is the tab itself. Its arrow gets NoFocus, so Tab moves from the code
    // box to the amount.
    m_currency = new FDivisa(CurrencyList(m_context.db), this);
    m_currency->setObjectName(QStringLiteral("FDivisa4"));
    if (auto* arrow = m_currency->findChild<QToolButton*>(QStringLiteral("frecciagiu")))
        arrow->setFocusPolicy(Qt::NoFocus);

    // Dates picked here start from today's date.
    const CalendarButton::DatePicker picker = CalendarButton::calendar([] { return QDate::currentDate(); });
    // Sizes the date field and puts it with its calendar button in a fixed-size box, so the pair
    // never stretches.
    const auto dated = [&](int button, int field) {
        dateWidth(tope(field));
        auto* box = new QWidget(panel);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(2);
        box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        row->addWidget(tope(field));
        row->addWidget(new CalendarButton(button, tope(field), picker, box));
        return box;
    };
    charsWidth(tope(0), 6);
    charsWidth(tope(4), 12);
    charsWidth(tope(5), 2);
    charsWidth(tope(6), 4);
    charsWidth(tope(7), 16, QLatin1Char('M'));

    // A single grid column holds four rows: three horizontal lines of fields and the executor
    // group.
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* first = new QHBoxLayout;
    first->addWidget(caption(QStringLiteral("Registrazione Num."), panel));
    first->addWidget(tope(0));
    first->addSpacing(12);
    first->addWidget(caption(QStringLiteral("Data Registrazione"), panel));
    first->addWidget(dated(6, 1));
    first->addSpacing(12);
    first->addWidget(caption(QStringLiteral("Data Valuta"), panel));
    first->addWidget(dated(7, 2));
    first->addSpacing(12);
    first->addWidget(caption(QStringLiteral("Divisa"), panel));
    // The slot receives the picker, the tab and the panel.
    first->addWidget(new CurrencySlot(m_currency, this, panel));
    first->addStretch();
    grid->addLayout(first, 0, 0);

    auto* second = new QHBoxLayout;
    second->addWidget(caption(QStringLiteral("Importo"), panel));
    second->addWidget(tope(4));
    second->addSpacing(12);
    second->addWidget(caption(QStringLiteral("Segno"), panel));
    second->addWidget(tope(5));
    second->addSpacing(12);
    second->addWidget(caption(QStringLiteral("Tipo Movimento (Indagine)"), panel));
    second->addWidget(tope(6));
    second->addWidget(m_kinds, 1);
    grid->addLayout(second, 1, 0);

    auto* third = new QHBoxLayout;
    third->addWidget(caption(QStringLiteral("Descrizione Movimento"), panel));
    third->addWidget(tope(10), 1);
    grid->addLayout(third, 2, 0);

    auto* executor = new QGroupBox(QStringLiteral("Esecutore"), panel);
    auto* row = new QHBoxLayout(executor);
    row->addWidget(caption(QStringLiteral("Codice Fiscale"), executor));
    row->addWidget(tope(7));
    row->addSpacing(12);
    row->addWidget(caption(QStringLiteral("Nome"), executor));
    row->addWidget(tope(8), 1);
    row->addSpacing(12);
    row->addWidget(caption(QStringLiteral("Cognome"), executor));
    row->addWidget(tope(9), 1);
    grid->addWidget(executor, 3, 0);

    // Tab and Enter follow the screen.
    const QList<QWidget*> order{tope(1),  tope(2),    m_currency->findChild<QLineEdit*>(),
                                tope(4),  tope(5),    m_kinds,
                                tope(10), tope(7),    tope(8),
                                tope(9),  button(11), button(12)};
    // Links each widget to the next, so Tab runs from the registration date to button 12.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

AccountKey TabOperazioni::account() const
{
    const ResponseSelection& s = m_context.selection;
    return {{s.request, s.subjectFiscalCode, s.subjectVatNumber}, s.account};
}

// Builds the import context from the selection and from the shared subject fields. Only the
// surname is trimmed.
void TabOperazioni::importFromSheet()
{
    const ResponseSelection& s = m_context.selection;
    const auto text = [this](EntryField f) {
        if (auto* edit = m_context.fields.as<QLineEdit>(f))
            return edit->text();
        if (auto* combo = m_context.fields.as<QComboBox>(f))
            return combo->currentText();
        return QString();
    };
    // The executor fields start with the selected subject's fiscal code and name.
    TransactionImport::Context context{s.request,
                                       s.subjectFiscalCode,
                                       s.subjectVatNumber,
                                       s.account,
                                       text(EntryField::AccountTypeList),
                                       text(EntryField::SubjectFiscalCode),
                                       text(EntryField::SubjectFirstName),
                                       text(EntryField::SubjectSurname).trimmed()};
    // The dialog lives on the stack and exec() blocks until it closes. Each imported signal
    // reloads the list while it is still open.
    FImport screen(m_context.db, m_context.dialogs, m_context.settings, std::move(context), this);
    connect(&screen, &FImport::imported, this, [this] { loadList(); });
    screen.exec();
}

void TabOperazioni::loadList()
{
    // Any error shown in the bar is cleared before the list is read again.
    m_context.errors.dismiss();
    ResponseSelection& s = m_context.selection;
    // The query comes from the entry object and is keyed by request and account. Its result is
    // loaded directly as the record number.
    const AccountTransactionEntry::ListQuery query = m_entry.listQuery(s.request, s.account);
    loadRecord(fillNumberedList(m_list, query.sql, query.params, s.reselectTransaction,
                                QStringLiteral("Errore lettura operazioni: ")));
}

void TabOperazioni::rowChosen(int row)
{
    const int column = m_list->grid()->columnOf(QStringLiteral("Num"));
    // A negative row loads number 0. Otherwise the "Num" column text is converted with toInt.
    loadRecord(row < 0 ? 0 : m_list->grid()->text(row, column).toInt());
}

void TabOperazioni::loadRecord(int number)
{
    const ResponseSelection& s = m_context.selection;
    // A read error shows a message, then falls through to the check on value.
    const auto loaded = m_entry.load(s.request, s.account, number);
    if (loaded.error)
        m_context.dialogs.message(QStringLiteral("Errore lettura operazione: ") + loaded.error->describe(),
                                  programTitle(), Icon::Critical);
    // A missing record empties the fields, hides the panel (its space stays) and leaves viewing
    // mode.
    if (!loaded.value) {
        clearFields();
        m_fields->hide();
        setViewing(false);
        return;
    }
    showForm(*loaded.value);
    m_fields->show();
    setViewing(true);
}

void TabOperazioni::showForm(const AccountTransactionForm& f)
{
    const auto set = [this](int i, const QString& text) { m_tope[std::size_t(i)]->setText(text); };
    set(0, f.number);
    set(1, f.registrationDate);
    set(2, f.valueDate);
    set(4, f.amount);
    set(5, f.sign);
    set(6, f.kindCode);
    set(7, f.executorFiscalCode);
    set(8, f.executorFirstName);
    set(9, f.executorSurname);
    set(10, f.description);
    // The list is matched by the description of the kind code. MatchFixedString without
    // MatchCaseSensitive ignores case. If no item matches, findText returns -1 and the selection
    // is cleared.
    m_kinds->setCurrentIndex(m_kinds->findText(m_lookup.description(CodeLookup::Table::Indagini, f.kindCode),
                                               Qt::MatchFixedString));
    m_currency->setCode(f.currency);
}

// The kind is taken from the code in tope(6), not from the list's text.
AccountTransactionForm TabOperazioni::form() const
{
    const auto text = [this](int i) { return m_tope[std::size_t(i)]->text(); };
    AccountTransactionForm f;
    f.number = text(0);
    f.registrationDate = text(1);
    f.valueDate = text(2);
    f.currency = m_currency->value();
    f.amount = text(4);
    f.sign = text(5);
    f.kindCode = text(6);
    f.executorFiscalCode = text(7);
    f.executorFirstName = text(8);
    f.executorSurname = text(9);
    f.description = text(10);
    return f;
}

void TabOperazioni::clearFields()
{
    // Entries without a widget, such as index 3, are skipped.
    for (QLineEdit* edit : m_tope)
        if (edit)
            edit->clear();
    m_kinds->setCurrentIndex(-1);
    m_currency->setCode(QString());
}

// The fields are cleared first, and the currency is then set to EUR. If the next number cannot be
// read, the number stays empty and no message is shown.
void TabOperazioni::prepareAdd()
{
    clearFields();
    m_currency->setCode(QStringLiteral("EUR"));
    m_fields->show();
    const auto next = m_entry.nextNumber(account());
    m_tope[0]->setText(next.error ? QString() : QString::number(next.value));
    m_tope[1]->setFocus(Qt::OtherFocusReason);
}

QString TabOperazioni::deleteQuestion() const
{
    return QStringLiteral("Sei sicuro di voler cancellare questa operazione?");
}

bool TabOperazioni::deleteCurrent()
{
    const ResponseSelection& s = m_context.selection;
    // The number is read from tope(0) without trimming before toInt.
    if (auto error = m_entry.remove(s.request, s.account, m_tope[0]->text().toInt())) {
        m_context.dialogs.message(QStringLiteral("L'operazione non è stata cancellata: ") + error->describe(),
                                  QStringLiteral("Conferma Eliminazione Definitiva"), Icon::Critical);
        return false;
    }
    return true;
}

bool TabOperazioni::save()
{
    // showForm(f) writes the checked form back into every field, the kind list included, before
    // the failure test.
    m_context.errors.dismiss();
    AccountTransactionForm f = form();
    const auto failed = AccountTransactionEntry::check(f);
    showForm(f);
    if (failed) {
        reportError(failed->field, failed->message);
        return false;
    }
    const AccountTransactionEntry::Saved saved =
        adding() ? m_entry.add(account(), f) : m_entry.update(account(), f.number.toInt(), f);
    if (saved.error) {
        m_context.dialogs.message(
            QStringLiteral(
                "L'operazione non è stata salvata: il database ha rifiutato la scrittura e nulla è "
                "stato registrato.\r") +
                saved.error->describe(),
            QStringLiteral("Errore salvataggio operazione"), Icon::Critical);
        return false;
    }
    // The saved number is stored before loadList, so the refreshed list selects it and loads it
    // again.
    m_context.selection.reselectTransaction = saved.number;
    loadList();
    return true;
}

} // namespace vespo
