/*
 * Builds and drives the subjects tab: a GridView of the current request's subjects above a
 * QTabWidget of four pages (personal data, birth, residence, legal seat) made of line edits
 * tsog(n), kept in m_edits, and several combo boxes. Choosing a row stores its fiscal code and VAT
 * number in the shared selection, loads the subject through SubjectEntry, fills the pages and sets
 * m_strip to that subject's summary. Save reads the pages, lets SubjectEntry::check normalise and
 * validate them, then writes and reloads. Delete first counts accounts, transactions, links and
 * off-account operations. An event filter carries Enter and Tab from the last field of each page
 * to the first field of the next.
 */
#include "TabSoggetti.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include "CalendarButton.h"
#include "CodeLookup.h"
#include "Database.h"
#include "Dialogs.h"
#include "ErrorBar.h"
#include "GridView.h"
#include "MunicipalityCombo.h"
#include "RunSettings.h"

namespace vespo {

namespace {

using F = EntryField;

// The boxes tsog(n) the field table binds; the others are named here.
F boundField(int index)
{
    // F::Count means "not bound": makeEdit then names the edit tsog(index) itself instead of
    // binding it.
    switch (index) {
    case 2:
        return F::SubjectFiscalCode;
    case 5:
        return F::SubjectFirstName;
    case 6:
        return F::SubjectSurname;
    case 7:
        return F::SubjectBranchCode;
    case 10:
        return F::BirthMunicipality;
    case 11:
        return F::BirthStateCode;
    case 13:
        return F::ResidencePostcode;
    case 14:
        return F::ResidenceMunicipality;
    case 15:
        return F::ResidenceProvince;
    case 16:
        return F::ResidenceStateCode;
    case 18:
        return F::SeatPostcode;
    case 19:
        return F::SeatMunicipality;
    case 20:
        return F::SeatProvince;
    case 21:
        return F::SeatStateCode;
    default:
        return F::Count;
    }
}

QLabel* caption(const QString& text, QWidget* parent)
{
    return new QLabel(text, parent);
}

const QString savedMessage = QStringLiteral("    Dati aggiornati          ");

} // namespace

TabSoggetti::TabSoggetti(ResponseContext& context, QWidget* parent)
    : EntityTab(context, {1, 2, 3, 4}, parent), m_entry(context.db)
{
    setObjectName(QStringLiteral("TabSoggetti"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    m_list = new GridView(this);
    m_list->setObjectName(QStringLiteral("LVRsog"));
    // A row chosen by the user clears the error bar, then goes through selectRow just as loadList
    // does.
    connect(m_list, &GridView::rowActivated, this, [this](int row) {
        m_context.errors.dismiss();
        selectRow(row);
    });
    layout->addWidget(m_list, 2);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("RISsogTab"));
    m_pages->addTab(buildAnagrafica(), QStringLiteral("Anagrafica"));
    m_pages->addTab(buildBirth(), QStringLiteral("Dati di Nascita"));
    // The residence and seat state lists and municipality combos are created without a parent and
    // bound first; buildAddress then moves them onto its page. The two calls pass the index sets
    // 12 to 16 and 17 to 21, with the hidden municipality mirror at 14 and 19.
    m_residenceState = makeStateList(nullptr);
    m_context.fields.bind(F::ResidenceStateList, m_residenceState);
    m_towns[1] = m_context.fields.bind(F::ResidenceMunicipalityList, new MunicipalityCombo(2));
    m_pages->addTab(buildAddress(12, 13, 14, 15, 16, 14, m_towns[1], m_residenceState),
                    QStringLiteral("Residenza"));
    m_seatState = makeStateList(nullptr);
    m_context.fields.bind(F::SeatStateList, m_seatState);
    m_towns[2] = m_context.fields.bind(F::SeatMunicipalityList, new MunicipalityCombo(3));
    m_pages->addTab(buildAddress(17, 18, 19, 20, 21, 19, m_towns[2], m_seatState),
                    QStringLiteral("Sede Legale"));
    layout->addWidget(m_pages, 3);
    layout->addWidget(buttonRow());

    // The last field of a sub-tab leads on to the first field of the next one.
    for (QWidget* last : std::initializer_list<QWidget*>{edit(22), m_birthState, m_residenceState})
        last->installEventFilter(this);
    // The pages are hidden and the tab is out of viewing mode until loadList chooses a subject.
    showFields(false);
    setViewing(false);
}

// Every line edit is made here, so m_edits[index] is filled for each index in use. Bound fields
// are handed to the field table; the others get the name tsog(index). A maxLength of 0 leaves Qt's
// default limit.
QLineEdit* TabSoggetti::makeEdit(int index, int maxLength, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    if (const F f = boundField(index); f != F::Count)
        m_context.fields.bind(f, e);
    else
        e->setObjectName(QStringLiteral("tsog(%1)").arg(index));
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    m_edits[std::size_t(index)] = e;
    return e;
}

QComboBox* TabSoggetti::makeStateList(QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    // Editable with NoInsert: the user can type to search, but typed text never becomes a new
    // item.
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMinimumWidth(220);
    return combo;
}

QWidget* TabSoggetti::buildAnagrafica()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    // PF and PNF are the two kinds loadRecord treats differently for the strip; index -1 leaves no
    // kind chosen.
    m_kind = m_context.fields.bind(F::SubjectType, new QComboBox(page));
    m_kind->addItems({QStringLiteral("PF"), QStringLiteral("PNF")});
    m_kind->setCurrentIndex(-1);
    grid->addWidget(caption(QStringLiteral("Tipo"), page), 0, 0);
    grid->addWidget(m_kind, 0, 1);
    grid->addWidget(caption(QStringLiteral("Codice Fiscale"), page), 0, 2);
    grid->addWidget(makeEdit(2, 16, page), 0, 3);
    grid->addWidget(caption(QStringLiteral("Partita Iva"), page), 0, 4);
    grid->addWidget(makeEdit(3, 11, page), 0, 5);
    grid->addWidget(caption(QStringLiteral("Denominazione"), page), 1, 0);
    grid->addWidget(makeEdit(4, 60, page), 1, 1, 1, 5);
    grid->addWidget(caption(QStringLiteral("Nome"), page), 2, 0);
    grid->addWidget(makeEdit(5, 25, page), 2, 1, 1, 2);
    grid->addWidget(caption(QStringLiteral("Cognome"), page), 2, 3);
    grid->addWidget(makeEdit(6, 25, page), 2, 4, 1, 2);
    grid->addWidget(caption(QStringLiteral("Ramo Attività"), page), 3, 0);
    m_branches = m_context.fields.bind(F::SubjectBranchList, new QComboBox(page));
    m_branches->setEditable(true);
    m_branches->setInsertPolicy(QComboBox::NoInsert);
    grid->addWidget(m_branches, 3, 1, 1, 3);
    grid->addWidget(makeEdit(7, 0, page), 3, 4);
    // tsog(7) holds the branch code whose description m_branches shows (see fillForm), so it is
    // disabled.
    edit(7)->setEnabled(false);
    grid->addWidget(caption(QStringLiteral("Settore Attività"), page), 4, 0);
    grid->addWidget(makeEdit(8, 0, page), 4, 1, 1, 3);
    grid->addWidget(caption(QStringLiteral("Cab Sportello"), page), 4, 4);
    // tsog(22) is the last field of this page; the event filter moves from it to the birth date.
    grid->addWidget(makeEdit(22, 5, page), 4, 5);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(5, 1);
    grid->setRowStretch(5, 1);
    return page;
}

QWidget* TabSoggetti::buildBirth()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->addWidget(caption(QStringLiteral("Data di Nascita"), page), 0, 0);
    auto* date = makeEdit(9, 10, page);
    date->setMaximumWidth(120);
    date->setToolTip(QStringLiteral("Doppio click per calendario"));
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(date);
    // The calendar opens on the configured start date, read as dd/MM/yyyy, and on today when that
    // text does not parse.
    const QString startDate = m_context.settings.startDate;
    dateRow->addWidget(new CalendarButton(0, date, CalendarButton::calendar([startDate] {
                                              const QDate d =
                                                  QDate::fromString(startDate, QStringLiteral("dd/MM/yyyy"));
                                              return d.isValid() ? d : QDate::currentDate();
                                          }),
                                          page));
    dateRow->addStretch();
    grid->addLayout(dateRow, 0, 1);
    grid->addWidget(caption(QStringLiteral("Comune "), page), 1, 0);
    m_towns[0] = m_context.fields.bind(F::BirthMunicipalityList, new MunicipalityCombo(1, page));
    grid->addWidget(m_towns[0], 1, 1);
    // fillForm writes the birth municipality into hidden tsog(10), while readForm takes the
    // municipality from the combo.
    makeEdit(10, 0, page)->hide(); // mirrors com(1), under it
    grid->addWidget(caption(QStringLiteral("Stato"), page), 2, 0);
    m_birthState = makeStateList(page);
    m_context.fields.bind(F::BirthStateList, m_birthState);
    auto* stateRow = new QHBoxLayout;
    stateRow->addWidget(m_birthState, 1);
    stateRow->addWidget(makeEdit(11, 3, page));
    // tsog(11) shows the code of the chosen state and is not typed.
    edit(11)->setEnabled(false);
    edit(11)->setMaximumWidth(60);
    grid->addLayout(stateRow, 2, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(3, 1);
    return page;
}

// Builds one address page from the indexes the caller gives; residence, for example, uses street
// 12, postcode 13, province 15, state code 16 and mirror 14. The combo and state list already
// exist and are moved onto this page.
QWidget* TabSoggetti::buildAddress(int street, int postcode, int municipality, int province, int state,
                                   int mirror, MunicipalityCombo* combo, QComboBox* stateList)
{
    static_cast<void>(municipality);
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->addWidget(caption(QStringLiteral("Indirizzo "), page), 0, 0);
    grid->addWidget(makeEdit(street, 40, page), 0, 1, 1, 3);
    grid->addWidget(caption(QStringLiteral("Comune"), page), 1, 0);
    combo->setParent(page);
    grid->addWidget(combo, 1, 1);
    makeEdit(mirror, 0, page)->hide(); // mirrors the combo, under it
    grid->addWidget(caption(QStringLiteral("Provincia"), page), 1, 2);
    auto* provinceEdit = makeEdit(province, 2, page);
    provinceEdit->setMaximumWidth(60);
    grid->addWidget(provinceEdit, 1, 3);
    grid->addWidget(caption(QStringLiteral("C.A.P."), page), 2, 0);
    auto* postcodeEdit = makeEdit(postcode, 5, page);
    postcodeEdit->setMaximumWidth(90);
    grid->addWidget(postcodeEdit, 2, 1);
    grid->addWidget(caption(QStringLiteral("Stato"), page), 3, 0);
    stateList->setParent(page);
    auto* stateRow = new QHBoxLayout;
    stateRow->addWidget(stateList, 1);
    stateRow->addWidget(makeEdit(state, 3, page));
    edit(state)->setEnabled(false);
    edit(state)->setMaximumWidth(60);
    grid->addLayout(stateRow, 3, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(4, 1);
    // The screen order: street, municipality, province, postcode, state.
    setTabOrder(edit(street), combo);
    setTabOrder(combo, provinceEdit);
    setTabOrder(provinceEdit, postcodeEdit);
    setTabOrder(postcodeEdit, stateList);
    return page;
}

// Returns true, swallowing the key, only when it moves to another page; every other event goes on
// to EntityTab.
bool TabSoggetti::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only plain Enter, Return or Tab moves forward. Shift+Tab carries a modifier and keeps
        // the normal focus handling.
        const bool onward =
            (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Tab) &&
            key->modifiers() == Qt::NoModifier;
        const auto* combo = qobject_cast<QComboBox*>(watched);
        // While a combo's popup is open the key belongs to the list, so picking an item does not
        // jump to another page.
        const bool listOpen = combo && combo->view() && combo->view()->isVisible();
        if (onward && !listOpen) {
            const std::pair<QObject*, QWidget*> next[] = {
                {edit(22), edit(9)}, {m_birthState, edit(12)}, {m_residenceState, edit(17)}};
            for (const auto& [last, first] : next) {
                if (watched != last)
                    continue;
                // Each watched widget sits on the page just before its target's page, so
                // currentIndex() + 1 reaches the target's page when the key comes from the visible
                // page.
                m_pages->setCurrentIndex(m_pages->currentIndex() + 1);
                first->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
    }
    return EntityTab::eventFilter(watched, event);
}

// Signals are blocked so that filling a combo from code does not fire handlers meant for the
// user's choice. Matching ignores case. With no match, an editable combo still shows the text with
// no item selected, and a fixed combo shows nothing.
void TabSoggetti::setComboText(QComboBox* combo, const QString& text)
{
    const QSignalBlocker blocker(combo);
    const int index = combo->findText(text, Qt::MatchFixedString);
    if (index >= 0)
        combo->setCurrentIndex(index);
    else if (combo->isEditable()) {
        combo->setCurrentIndex(-1);
        combo->setEditText(text);
    } else
        combo->setCurrentIndex(-1);
}

// Goes back to the first page, fills the list for the selected request, then marks and loads the
// first row, or loads nothing when the list is empty. A read error is reported, and the list is
// used as it is.
void TabSoggetti::loadList()
{
    m_pages->setCurrentIndex(0);
    if (auto error = m_list->fill(m_context.db, SubjectEntry::listQuery(), {m_context.selection.request}))
        m_context.dialogs.message(QStringLiteral("Errore nella lettura dei soggetti: ") + error->describe(),
                                  programTitle(), Icon::Critical);
    if (m_list->grid()->rowCount() > 0)
        m_list->selectRow(0);
    selectRow(m_list->grid()->rowCount() > 0 ? 0 : -1);
}

void TabSoggetti::selectRow(int row)
{
    // With no row, the key is two empty strings, which clears the subject in the selection.
    const QStringList key =
        row < 0 ? QStringList{QString(), QString()}
                : m_list->selectedValues({QStringLiteral("Codice_Fiscale"), QStringLiteral("Partita_Iva")});
    ResponseSelection& s = m_context.selection;
    // Another subject: the account chosen for the previous one is not its account.
    if (s.subjectFiscalCode != key[0] || s.subjectVatNumber != key[1])
        s.account.clear();
    s.subjectFiscalCode = key[0];
    s.subjectVatNumber = key[1];
    loadRecord();
}

// Reads the subject only when the selection has one, then clears and refills the pages and works
// out m_strip again. selectionChanged is emitted in every case, with or without a subject.
void TabSoggetti::loadRecord()
{
    const ResponseSelection& s = m_context.selection;
    std::optional<AnswerSubject> subject;
    if (s.hasSubject()) {
        auto fetched = m_entry.load({s.request, s.subjectFiscalCode, s.subjectVatNumber});
        if (fetched.error)
            m_context.dialogs.message(QStringLiteral("Errore nella lettura del soggetto: ") +
                                          fetched.error->describe(),
                                      programTitle(), Icon::Critical);
        subject = fetched.value;
    }
    clearFields();
    showFields(subject.has_value());
    setViewing(subject.has_value());
    // m_strip is emptied first, so a failed or missing load leaves no old summary behind.
    m_strip = {};
    if (subject) {
        const SubjectForm form = SubjectEntry::form(*subject);
        fillForm(form);
        // For PF the strip carries the fiscal code and the full name, with leading spaces of the
        // surname dropped: first name "A" and surname "  B" give "A B".
        if (form.kind == QLatin1String("PF")) {
            QString surname = form.surname;
            while (surname.startsWith(QLatin1Char(' ')))
                surname.remove(0, 1);
            m_strip = {true, form.fiscalCode, form.firstName + QLatin1Char(' ') + surname};
        } else if (form.kind == QLatin1String("PNF")) {
            m_strip = {true, form.vatNumber, form.companyName};
        } else {
            // Any other kind still marks a subject as present, with empty texts.
            m_strip = {true, QString(), QString()};
        }
    }
    Q_EMIT selectionChanged();
}

void TabSoggetti::showFields(bool shown)
{
    m_pages->setVisible(shown);
}

void TabSoggetti::clearFields()
{
    // Slots never created, such as 0 and 1, are null and skipped.
    for (QLineEdit* e : m_edits)
        if (e)
            e->clear();
    m_kind->setCurrentIndex(-1);
    setComboText(m_branches, QString());
    // The MunicipalityCombo pointers are cast so that all six combos fit one initializer list.
    for (QComboBox* c : {static_cast<QComboBox*>(m_towns[0]), static_cast<QComboBox*>(m_towns[1]),
                         static_cast<QComboBox*>(m_towns[2]), m_birthState, m_residenceState, m_seatState})
        setComboText(c, QString());
}

// Municipalities come from the combos' text, not from the hidden mirror edits; state and branch
// come from their code edits.
SubjectForm TabSoggetti::readForm() const
{
    SubjectForm f;
    f.kind = m_kind->currentText();
    f.fiscalCode = edit(2)->text();
    f.vatNumber = edit(3)->text();
    f.companyName = edit(4)->text();
    f.firstName = edit(5)->text();
    f.surname = edit(6)->text();
    f.businessBranch = edit(7)->text();
    f.businessSector = edit(8)->text();
    f.birthDate = edit(9)->text();
    f.birthMunicipality = m_towns[0]->currentText();
    f.birthState = edit(11)->text();
    f.residenceStreet = edit(12)->text();
    f.residencePostcode = edit(13)->text();
    f.residenceMunicipality = m_towns[1]->currentText();
    f.residenceProvince = edit(15)->text();
    f.residenceState = edit(16)->text();
    f.seatStreet = edit(17)->text();
    f.seatPostcode = edit(18)->text();
    f.seatMunicipality = m_towns[2]->currentText();
    f.seatProvince = edit(20)->text();
    f.seatState = edit(21)->text();
    f.branch = edit(22)->text();
    return f;
}

void TabSoggetti::fillForm(const SubjectForm& f)
{
    setComboText(m_kind, f.kind);
    edit(2)->setText(f.fiscalCode);
    edit(3)->setText(f.vatNumber);
    edit(4)->setText(f.companyName);
    edit(5)->setText(f.firstName);
    edit(6)->setText(f.surname);
    edit(7)->setText(f.businessBranch);
    // The combos show descriptions: CodeLookup turns the branch code into its Ramo description and
    // each state code into its Stato description, and setComboText matches those texts.
    setComboText(m_branches, CodeLookup(m_context.db).description(CodeLookup::Table::Ramo, f.businessBranch));
    edit(8)->setText(f.businessSector);
    edit(9)->setText(f.birthDate);
    // The mirror edits 10, 14 and 19 receive the same municipality text as their combos.
    edit(10)->setText(f.birthMunicipality);
    setComboText(m_towns[0], f.birthMunicipality);
    const CodeLookup lookup(m_context.db);
    edit(11)->setText(f.birthState);
    setComboText(m_birthState, lookup.description(CodeLookup::Table::Stato, f.birthState));
    edit(12)->setText(f.residenceStreet);
    edit(13)->setText(f.residencePostcode);
    edit(14)->setText(f.residenceMunicipality);
    setComboText(m_towns[1], f.residenceMunicipality);
    edit(15)->setText(f.residenceProvince);
    edit(16)->setText(f.residenceState);
    setComboText(m_residenceState, lookup.description(CodeLookup::Table::Stato, f.residenceState));
    edit(17)->setText(f.seatStreet);
    edit(18)->setText(f.seatPostcode);
    edit(19)->setText(f.seatMunicipality);
    setComboText(m_towns[2], f.seatMunicipality);
    edit(20)->setText(f.seatProvince);
    edit(21)->setText(f.seatState);
    setComboText(m_seatState, lookup.description(CodeLookup::Table::Stato, f.seatState));
    edit(22)->setText(f.branch);
}

// A new subject starts on the first page with all three state lists preset to ITALIA and their
// codes to ITA. The selection's subject and the strip are cleared before selectionChanged, so
// listeners see no current subject.
void TabSoggetti::prepareAdd()
{
    clearFields();
    showFields(true);
    m_pages->setCurrentIndex(0);
    for (QComboBox* state : {m_birthState, m_residenceState, m_seatState})
        setComboText(state, QStringLiteral("ITALIA"));
    for (int code : {11, 16, 21})
        edit(code)->setText(QStringLiteral("ITA"));
    m_context.selection.clearSubject();
    m_strip = {};
    Q_EMIT selectionChanged();
    m_kind->setFocus();
}

QString TabSoggetti::deleteQuestion() const
{
    return QStringLiteral("Sei sicuro di voler cancellare questo soggetto?");
}

// Returns true when no subject is selected, and false on any failure or refusal. Dependents are
// counted first and, if there are any, the user must confirm before remove takes them along.
bool TabSoggetti::deleteCurrent()
{
    const ResponseSelection& s = m_context.selection;
    if (!s.hasSubject())
        return true;
    const SubjectKey key{s.request, s.subjectFiscalCode, s.subjectVatNumber};
    // Reports the error and returns false, so each failure path can return its result directly.
    const auto failed = [this](const DbError& error) {
        m_context.dialogs.message(QStringLiteral("Errore nell'eliminazione del soggetto: ") +
                                      error.describe(),
                                  programTitle(), Icon::Critical);
        return false;
    };
    const auto hanging = m_entry.dependents(key);
    if (hanging.error)
        return failed(*hanging.error);
    const SubjectEntry::Dependents& d = hanging.value;
    if (d.total() > 0) {
        // For example, 2 accounts, 5 transactions, 0 links and 1 off-account operation fill the
        // four placeholders in that order.
        const QString text =
            QStringLiteral("Al soggetto sono collegati %1 rapporti, %2 operazioni, %3 collegamenti e %4 "
                           "operazioni Extra Conto.\rEliminarli insieme al soggetto?")
                .arg(d.accounts)
                .arg(d.transactions)
                .arg(d.links)
                .arg(d.offAccount);
        if (m_context.dialogs.ask(text, QStringLiteral("Conferma Eliminazione Definitiva"),
                                  vespo::Buttons::YesNo, Icon::Question, Answer::No) != Answer::Yes)
            return false;
    }
    // The flag is true only when dependents were found and the user agreed to remove them.
    if (auto error = m_entry.remove(key, d.total() > 0))
        return failed(*error);
    return true;
}

bool TabSoggetti::save()
{
    m_context.errors.dismiss();
    SubjectForm form = readForm();
    if (const auto failure = SubjectEntry::check(form)) {
        // check may normalise the branch. It is written back even on failure so the field matches
        // the message, and the page holding the failing field is brought to the front.
        edit(22)->setText(form.branch);
        m_pages->setCurrentIndex(failure->subTab);
        reportError(failure->field, failure->message);
        return false;
    }
    // After a passing check, the normalised branch and birth date are shown before the write.
    edit(22)->setText(form.branch);
    edit(9)->setText(form.birthDate);

    bool requestFound = false;
    // save reports through requestFound whether the request exists. When it returns an error,
    // nothing is recorded.
    if (auto error = m_entry.save(m_context.selection.request, form, m_context.header(), &requestFound)) {
        m_context.dialogs.message(
            QStringLiteral("Il soggetto non è stato registrato: il database ha rifiutato il salvataggio.\r") +
                error->describe(),
            QStringLiteral("Errore"), Icon::Critical);
        return false;
    }
    ResponseSelection& s = m_context.selection;
    // The selection takes the saved keys, so they are current even when no reload follows.
    s.subjectFiscalCode = form.fiscalCode;
    s.subjectVatNumber = form.vatNumber;
    if (!requestFound)
        return true; // the subject is kept; without its request there is nothing to show
    m_context.dialogs.message(savedMessage, QStringLiteral("Conferma"), Icon::Information);
    loadList();
    return true;
}

} // namespace vespo
