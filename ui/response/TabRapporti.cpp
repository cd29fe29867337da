/*
 * Builds and drives the accounts tab: a GridView list of the current subject's accounts above a
 * panel of line edits trap(n), a type combo, three FDivisa currency pickers and a help button.
 * Choosing a row puts its Numero in the shared selection, loads that account through AccountEntry
 * and shows it with showForm, or hides the panel when nothing loads. Saving reads the panel with
 * form(), lets AccountEntry::check normalise and validate it, writes it and reloads the list.
 * Deleting first counts dependent transactions and links and asks before removing them too. State
 * shared with other tabs passes through m_context.selection and the selectionChanged signal.
 */
#include "TabRapporti.h"

#include <QComboBox>
#include <QFileInfo>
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
#include "GridView.h"
#include "HelpViewer.h"
#include "RunSettings.h"

namespace vespo {

namespace {

// Topic passed to HelpViewer::showTopic by showHelp.
constexpr int helpTopic = 4304;

// Maximum lengths of the text fields, by index of trap (0: no limit).
constexpr int maxLength[20] = {0, 15, 0, 0, 5, 0, 0, 0, 100, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 250};

// The fields the entry rules and code lists act on; the others are named trap(n) here.
struct Bound
{
    // Position in m_trap, so it must be one of the slots buildFields creates; slots 3, 10 and 14
    // stay null.
    int index;
    EntryField field;
};
// Walked once in buildFields, after the creation loop, so every index listed here already has an
// edit when it is bound.
constexpr Bound boundFields[] = {{2, EntryField::AccountTypeCode},
                                 {11, EntryField::OpeningBalanceAmount},
                                 {15, EntryField::ClosingBalanceAmount},
                                 {17, EntryField::AccountAmount},
                                 {19, EntryField::AccountDescription}};

using formparts::caption;
using formparts::charsWidth;
using formparts::dateWidth;
using formparts::listHeight;

} // namespace

// m_entry and m_lookup both work on context.db, the same database loadList fills the grid from.
TabRapporti::TabRapporti(ResponseContext& context, QWidget* parent)
    : EntityTab(context, {5, 6, 7, 8}, parent), m_entry(context.db), m_lookup(context.db)
{
    setObjectName(QStringLiteral("TabRapporti"));
    auto* layout = new QVBoxLayout(this);
    m_list = new GridView(this);
    m_list->setObjectName(QStringLiteral("LVRrap"));
    m_list->setMinimumHeight(listHeight(m_list));
    // Apart from loadList, which calls rowChosen with the current row after each fill, a row
    // activated by the user is the only way into rowChosen.
    connect(m_list, &GridView::rowActivated, this, &TabRapporti::rowChosen);
    layout->addWidget(m_list, 1);

    m_fields = new QWidget(this);
    m_fields->setObjectName(QStringLiteral("RAPcampi"));
    // Retaining the size when hidden stops the layout from giving the panel's space to the list
    // each time loadRecord hides it, so the list keeps its height.
    QSizePolicy keep = m_fields->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_fields->setSizePolicy(keep);
    buildFields(m_fields);
    layout->addWidget(m_fields);
    layout->addWidget(buttonRow());
    // Nothing is loaded yet, so the tab stays out of viewing mode until loadList picks a row.
    setViewing(false);
}

// Creates every widget of the panel, lays it out in five grid rows and sets the keyboard order. It
// must run before any load, because showForm, form and clearFields index m_trap and m_currencies
// directly.
void TabRapporti::buildFields(QWidget* panel)
{
    for (int i = 1; i <= 19; ++i) {
        // Positions 3, 10 and 14 are taken by currency pickers, so those m_trap slots stay null,
        // like slot 0. clearFields and showForm skip null slots for this reason.
        if (i == 3 || i == 10 || i == 14)
            continue;
        auto* edit = new QLineEdit(panel);
        edit->setObjectName(QStringLiteral("trap(%1)").arg(i));
        // A zero in maxLength keeps Qt's default limit. For example, trap(1) gets 15 characters,
        // matching the 15-character width set further down.
        if (maxLength[i] > 0)
            edit->setMaxLength(maxLength[i]);
        m_trap[i] = edit;
    }
    for (const Bound& b : boundFields)
        m_context.fields.bind(b.field, m_trap[b.index]);
    // trap(2) is disabled, so its code changes only when code sets it, as showForm does.
    m_trap[2]->setEnabled(false);
    m_trap[17]->setToolTip(QStringLiteral("Campo NON OBBLIGATORIO: Indicare se i valori nei saldi NON SONO "
                                          "SUFFICIENTI per definire l'entità del "
                                          "rapporto durante il periodo di indagine"));
    m_trap[18]->setToolTip(QStringLiteral("Indicare se indicato l'importo."));
    m_trap[19]->setToolTip(QStringLiteral("Descrizione della natura del rapporto: all'inizio è uguale al "
                                          "tipo rapporto e può essere dettagliata"));

    // bind returns the widget it receives, so the combo is bound and stored in one step.
    m_types = m_context.fields.bind(EntryField::AccountTypeList, new QComboBox(panel));
    m_types->setMinimumContentsLength(20);
    m_types->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

    // Each picker is parented to the tab and stored at m_currencies[n - 1], with n from 1 to 3,
    // then wrapped in a CurrencySlot that sits under the given parent.
    const auto currency = [&](int n, QWidget* parent) {
        auto* picker = new FDivisa(CurrencyList(m_context.db), this);
        picker->setObjectName(QStringLiteral("FDivisa%1").arg(n));
        // The code is typed; the list opens with the button.
        if (auto* arrow = picker->findChild<QToolButton*>(QStringLiteral("frecciagiu")))
            arrow->setFocusPolicy(Qt::NoFocus);
        m_currencies[std::size_t(n - 1)] = picker;
        return new CurrencySlot(picker, this, parent);
    };
    // One date picker, opening on today's date, serves all five calendar buttons made by dated.
    const CalendarButton::DatePicker picker = CalendarButton::calendar([] { return QDate::currentDate(); });
    // Puts trap(field) and its calendar button in a fixed-size box. The lambda captures picker by
    // reference, which is sound only because it is called while buildFields runs.
    const auto dated = [&](int button, int field, QWidget* parent) {
        dateWidth(m_trap[field]);
        auto* box = new QWidget(parent);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(2);
        box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        row->addWidget(m_trap[field]);
        row->addWidget(new CalendarButton(button, m_trap[field], picker, box));
        return box;
    };
    charsWidth(m_trap[1], 15, QLatin1Char('N'));
    charsWidth(m_trap[2], 4);
    charsWidth(m_trap[4], 6);
    for (int sign : {12, 16, 18})
        charsWidth(m_trap[sign], 2);
    for (int amount : {11, 15, 17})
        charsWidth(m_trap[amount], 12);

    // Grid rows 0 to 4 hold the header line, the dates line, the opening balance, the closing
    // balance and the further-amount line.
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    // First line: number, type, currency, branch, help.
    auto* first = new QHBoxLayout;
    first->addWidget(caption(QStringLiteral("Numero"), panel));
    first->addWidget(m_trap[1]);
    first->addSpacing(12);
    first->addWidget(caption(QStringLiteral("Tipo"), panel));
    first->addWidget(m_trap[2]);
    first->addWidget(m_types, 1);
    first->addSpacing(12);
    first->addWidget(caption(QStringLiteral("Divisa"), panel));
    first->addWidget(currency(1, panel));
    first->addSpacing(12);
    first->addWidget(caption(QStringLiteral("Cab Sportello"), panel));
    first->addWidget(m_trap[4]);
    first->addSpacing(12);
    m_helpButton = new QToolButton(panel);
    m_helpButton->setObjectName(QStringLiteral("HelpRap"));
    m_helpButton->setText(QStringLiteral("?"));
    QFont bold = m_helpButton->font();
    bold.setBold(true);
    m_helpButton->setFont(bold);
    m_helpButton->setToolTip(QStringLiteral("Guida"));
    m_helpButton->setFocusPolicy(Qt::NoFocus);
    connect(m_helpButton, &QToolButton::clicked, this, &TabRapporti::showHelp);
    first->addWidget(m_helpButton);
    grid->addLayout(first, 0, 0);

    // Second line: the dates of the account and the variation's description.
    auto* second = new QHBoxLayout;
    second->addWidget(caption(QStringLiteral("Accensione"), panel));
    second->addWidget(dated(1, 5, panel));
    second->addSpacing(12);
    second->addWidget(caption(QStringLiteral("Estinzione"), panel));
    second->addWidget(dated(2, 6, panel));
    second->addSpacing(12);
    second->addWidget(caption(QStringLiteral("Variazione"), panel));
    second->addWidget(dated(3, 7, panel));
    second->addSpacing(12);
    second->addWidget(caption(QStringLiteral("Descrizione Variazione"), panel));
    second->addWidget(m_trap[8], 1);
    grid->addLayout(second, 1, 0);

    // The two balances, one above the other.
    const auto balance = [&](const QString& title, int calendar, int date, int currencyIndex, int amount,
                             int sign) {
        auto* box = new QGroupBox(title, panel);
        auto* row = new QHBoxLayout(box);
        row->addWidget(caption(QStringLiteral("Data Contablie"), box));
        row->addWidget(dated(calendar, date, box));
        row->addSpacing(8);
        row->addWidget(caption(QStringLiteral("Divisa"), box));
        row->addWidget(currency(currencyIndex, box));
        row->addSpacing(8);
        row->addWidget(caption(QStringLiteral("Importo"), box));
        row->addWidget(m_trap[amount]);
        row->addSpacing(8);
        row->addWidget(caption(QStringLiteral("Segno"), box));
        row->addWidget(m_trap[sign]);
        row->addStretch();
        return box;
    };
    // The opening balance uses calendar 4 on trap(9), picker 2, amount trap(11) and sign trap(12).
    // The closing balance below uses calendar 5, trap(13), picker 3, trap(15) and trap(16).
    grid->addWidget(balance(QStringLiteral("  Saldo Iniziale  "), 4, 9, 2, 11, 12), 2, 0);
    grid->addWidget(balance(QStringLiteral("  Saldo Finale"), 5, 13, 3, 15, 16), 3, 0);

    // Last line: the further amount and the account's description.
    auto* last = new QHBoxLayout;
    last->addWidget(caption(QStringLiteral("Importo"), panel));
    last->addWidget(m_trap[17]);
    last->addSpacing(12);
    last->addWidget(caption(QStringLiteral("Segno"), panel));
    last->addWidget(m_trap[18]);
    last->addSpacing(12);
    last->addWidget(caption(QStringLiteral("Descrizione Rapporto (modificabile)"), panel));
    last->addWidget(m_trap[19], 1);
    grid->addLayout(last, 4, 0);

    // Tab and Enter follow the screen: line by line, the balances left to right.
    const auto code = [this](int n) { return m_currencies[std::size_t(n - 1)]->findChild<QLineEdit*>(); };
    // For each picker, the chain takes the typed code edit inside the FDivisa, found by code(n) as
    // its first QLineEdit child. The chain ends on button(7) and button(8).
    const QList<QWidget*> order{m_trap[1],  m_types,   code(1),    m_trap[4],  m_trap[5],  m_trap[6],
                                m_trap[7],  m_trap[8], m_trap[9],  code(2),    m_trap[11], m_trap[12],
                                m_trap[13], code(3),   m_trap[15], m_trap[16], m_trap[17], m_trap[18],
                                m_trap[19], button(7), button(8)};
    // Starting at 1 links each widget to the one before it, so the 21 entries give 20 setTabOrder
    // calls.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// The key of the subject chosen on the subject tab. The account list and every load, save and
// delete here are scoped by it.
SubjectKey TabRapporti::subject() const
{
    const ResponseSelection& s = m_context.selection;
    return {s.request, s.subjectFiscalCode, s.subjectVatNumber};
}

// Clears any shown error, refills the list for the current subject, then always runs rowChosen
// again. The fields and the selection therefore follow whatever row the list now marks as current,
// including none.
void TabRapporti::loadList()
{
    m_context.errors.dismiss();
    const AccountEntry::ListQuery query = m_entry.listQuery(subject());
    // A read failure is reported but does not stop the refresh; rowChosen still runs on whatever
    // the list holds.
    if (auto error = m_list->fill(m_context.db, query.sql, query.params))
        m_context.dialogs.message(QStringLiteral("Errore lettura rapporti: ") + error->describe(),
                                  programTitle(), Icon::Critical);
    rowChosen(m_list->currentRowIndex());
}

void TabRapporti::rowChosen(int row)
{
    // A negative row, as for an empty list, clears the current account; otherwise the account is
    // the row's text in the Numero column.
    m_context.selection.account =
        row < 0 ? QString() : m_list->grid()->text(row, m_list->grid()->columnOf(QStringLiteral("Numero")));
    loadRecord();
    // Emitted after the record is loaded, so listeners see the new account together with the
    // refreshed typeCode and typeDescription.
    Q_EMIT selectionChanged();
}

void TabRapporti::loadRecord()
{
    // The account is looked up by subject plus number. An empty number still reaches load, and the
    // check below then hides the panel.
    const auto loaded = m_entry.load({subject(), m_context.selection.account});
    if (loaded.error)
        m_context.dialogs.message(QStringLiteral("Errore lettura rapporto: ") + loaded.error->describe(),
                                  programTitle(), Icon::Critical);
    // When nothing loaded or no account is selected, the panel is emptied and hidden and the tab
    // leaves viewing mode. This also happens after a read error.
    if (!loaded.value || m_context.selection.account.isEmpty()) {
        clearFields();
        m_fields->hide();
        setViewing(false);
        return;
    }
    showForm(*loaded.value);
    m_fields->show();
    setViewing(true);
}

void TabRapporti::showForm(const AccountForm& f)
{
    // Indexed like m_trap, so texts[i] goes to trap(i). Entries 0, 3, 10 and 14 are empty because
    // those slots hold no edit.
    const QString texts[20] = {{},
                               f.number,
                               f.typeCode,
                               {},
                               f.branch,
                               f.opened,
                               f.closed,
                               f.changed,
                               f.changeDescription,
                               f.openingDate,
                               {},
                               f.openingAmount,
                               f.openingSign,
                               f.closingDate,
                               {},
                               f.closingAmount,
                               f.closingSign,
                               f.furtherAmount,
                               f.furtherSign,
                               f.description};
    for (int i = 1; i <= 19; ++i)
        if (m_trap[i])
            m_trap[i]->setText(texts[i]);
    // The combo is matched against the description CodeLookup gives for the type code, ignoring
    // case. An unknown code makes findText return -1, and the combo then shows nothing.
    m_types->setCurrentIndex(
        m_types->findText(m_lookup.description(CodeLookup::Table::Rap, f.typeCode), Qt::MatchFixedString));
    // The three currencies go to the pickers in screen order: account, opening balance, closing
    // balance.
    m_currencies[0]->setCode(f.currency);
    m_currencies[1]->setCode(f.openingCurrency);
    m_currencies[2]->setCode(f.closingCurrency);
}

// Mirrors showForm, reading each trap edit and the three pickers. The type combo is not read; only
// its code in trap(2) is.
AccountForm TabRapporti::form() const
{
    AccountForm f;
    f.number = m_trap[1]->text();
    f.typeCode = m_trap[2]->text();
    f.currency = m_currencies[0]->value();
    f.branch = m_trap[4]->text();
    f.opened = m_trap[5]->text();
    f.closed = m_trap[6]->text();
    f.changed = m_trap[7]->text();
    f.changeDescription = m_trap[8]->text();
    f.openingDate = m_trap[9]->text();
    f.openingCurrency = m_currencies[1]->value();
    f.openingAmount = m_trap[11]->text();
    f.openingSign = m_trap[12]->text();
    f.closingDate = m_trap[13]->text();
    f.closingCurrency = m_currencies[2]->value();
    f.closingAmount = m_trap[15]->text();
    f.closingSign = m_trap[16]->text();
    f.furtherAmount = m_trap[17]->text();
    f.furtherSign = m_trap[18]->text();
    f.description = m_trap[19]->text();
    return f;
}

void TabRapporti::clearFields()
{
    // The null slots 0, 3, 10 and 14 are skipped.
    for (QLineEdit* edit : m_trap)
        if (edit)
            edit->clear();
    m_types->setCurrentIndex(-1);
    for (FDivisa* picker : m_currencies)
        picker->setCode(QString());
}

// Reads the field rather than the database, so it returns what was last shown or set.
QString TabRapporti::typeCode() const
{
    return m_trap[2]->text();
}

QString TabRapporti::typeDescription() const
{
    return m_types->currentText();
}

// Opens an empty panel for a new account with every currency preset to EUR. The current account is
// cleared before selectionChanged, so listeners see no account while the new one is typed.
void TabRapporti::prepareAdd()
{
    clearFields();
    for (FDivisa* picker : m_currencies)
        picker->setCode(QStringLiteral("EUR"));
    m_fields->show();
    m_context.selection.account.clear();
    Q_EMIT selectionChanged();
    m_trap[1]->setFocus(Qt::OtherFocusReason);
}

QString TabRapporti::deleteQuestion() const
{
    return QStringLiteral("Sei sicuro di voler cancellare questo rapporto?");
}

// Returns true when there is no account number (nothing to delete), and false on any read or
// delete failure or a refused confirmation. Dependents are counted first; if there are any, the
// user must answer Yes, and remove is told to take them along.
bool TabRapporti::deleteCurrent()
{
    const AccountKey key{subject(), m_context.selection.account};
    if (key.number.isEmpty())
        return true;
    const QString title = QStringLiteral("Conferma Eliminazione Definitiva");
    const auto hanging = m_entry.dependents(key);
    if (hanging.error) {
        m_context.dialogs.message(QStringLiteral("Il rapporto non è stato cancellato: ") +
                                      hanging.error->describe(),
                                  title, Icon::Critical);
        return false;
    }
    const AccountEntry::Dependents& d = hanging.value;
    if (d.total() > 0) {
        QStringList parts;
        if (d.transactions > 0)
            parts << (d.transactions == 1 ? QStringLiteral("1 operazione")
                                          : QStringLiteral("%1 operazioni").arg(d.transactions));
        if (d.links > 0)
            parts << (d.links == 1 ? QStringLiteral("1 collegamento")
                                   : QStringLiteral("%1 collegamenti").arg(d.links));
        // For example, 1 transaction and 3 links give "Questo rapporto ha 1 operazione e 3
        // collegamenti." followed by the two confirmation lines.
        const QString text =
            QStringLiteral("Questo rapporto ha ") + parts.join(QStringLiteral(" e ")) +
            QStringLiteral(".\rCancellando il rapporto verranno cancellati anche questi dati.\r"
                           "Procedere con la cancellazione?");
        if (m_context.dialogs.ask(text, title, vespo::Buttons::YesNo, Icon::Question, Answer::No) !=
            Answer::Yes)
            return false;
    }
    // The flag is true only when dependents were found and the user accepted, so a delete without
    // dependents never asks remove to cascade.
    if (auto error = m_entry.remove(key, d.total() > 0)) {
        m_context.dialogs.message(QStringLiteral("Il rapporto non è stato cancellato: ") + error->describe(),
                                  title, Icon::Critical);
        return false;
    }
    return true;
}

// The error bar is cleared first so an earlier failure does not stay visible over a successful
// save.
bool TabRapporti::save()
{
    m_context.errors.dismiss();
    AccountForm f = form();
    const auto failed = AccountEntry::check(f);
    // The fields show what the checks normalised, also when one of them failed.
    showForm(f);
    if (failed) {
        // reportError points at the field check named, and nothing is written.
        reportError(failed->field, failed->message);
        return false;
    }
    if (auto error = m_entry.save(subject(), f, m_context.header())) {
        m_context.dialogs.message(
            QStringLiteral("Il rapporto non è stato salvato: il database ha rifiutato la scrittura e nulla è "
                           "stato registrato.\r") +
                error->describe(),
            QStringLiteral("Errore salvataggio rapporto"), Icon::Critical);
        return false;
    }
    // The saved number becomes the current account before the list is reloaded and rowChosen runs
    // again.
    m_context.selection.account = f.number;
    m_context.dialogs.message(QStringLiteral("    Dati aggiornati          "), QStringLiteral("Conferma"),
                              Icon::Information);
    loadList();
    return true;
}

// The viewer is created once, in the folder of the configured help path. Because m_help is a
// QPointer, it reads null once the viewer is destroyed, and a new viewer is made on the next
// request.
void TabRapporti::showHelp()
{
    if (!m_help)
        m_help = new HelpViewer(QFileInfo(m_context.settings.helpPath).absolutePath(), this);
    m_help->showTopic(helpTopic);
}

} // namespace vespo
