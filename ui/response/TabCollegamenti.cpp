/*
 * Shows the links of the account picked in the response selection as a list, with a form below
 * that loads, adds, deletes and saves one link through AccountLinkEntry. Choosing a row loads that
 * record: setForm writes it into the widgets, and form() reads the widgets back into an
 * AccountLinkForm. Every query is keyed by account(), which is rebuilt from the selection on each
 * call. save() stores the saved number in selection.reselectLink and calls loadList(), which fills
 * the list and loads the number it returns. Some widgets are also bound into the shared
 * context.fields, so workspace code outside this tab can reach them by EntryField.
 */
#include "TabCollegamenti.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "CalendarButton.h"
#include "Dialogs.h"
#include "EntryFormParts.h"
#include "GridView.h"
#include "MunicipalityCombo.h"
#include "RunSettings.h"

namespace vespo {

namespace {

using Field = TabCollegamenti::Field;

// Holds one name for each Field except Count, all 18 of them, and is handed to m_fields when the
// constructor runs.
const TabCollegamenti::Fields::Names fieldNames{{
    {Field::Number, "tcol(0)"},
    {Field::KindCode, "tcol(1)"},
    {Field::KindList, "cmb(5)"},
    {Field::Start, "tcol(2)"},
    {Field::End, "tcol(3)"},
    {Field::PersonKind, "cmb(4)"},
    {Field::FiscalCode, "tcol(4)"},
    {Field::VatNumber, "tcol(5)"},
    {Field::CompanyName, "tcol(6)"},
    {Field::FirstName, "tcol(7)"},
    {Field::Surname, "tcol(8)"},
    {Field::Street, "tcol(9)"},
    {Field::Postcode, "tcol(10)"},
    {Field::MunicipalityList, "com(4)"},
    {Field::Municipality, "tcol(11)"},
    {Field::Province, "tcol(12)"},
    {Field::StateCode, "tcol(13)"},
    {Field::StateList, "sta(3)"},
}};

// The fields the workspace's code lists and municipality look-up fill.
const std::pair<Field, EntryField> sharedFields[] = {
    {Field::KindCode, EntryField::LinkTypeCode},
    {Field::KindList, EntryField::LinkTypeList},
    {Field::Postcode, EntryField::LinkPostcode},
    {Field::Municipality, EntryField::LinkMunicipality},
    {Field::Province, EntryField::LinkProvince},
    {Field::StateCode, EntryField::LinkStateCode},
    {Field::MunicipalityList, EntryField::LinkMunicipalityList},
    {Field::StateList, EntryField::LinkStateList},
};

// The texts typed into the fields, with their most characters.
const std::pair<Field, int> maxLengths[] = {
    {Field::KindCode, 3},   {Field::FiscalCode, 16}, {Field::VatNumber, 11}, {Field::CompanyName, 60},
    {Field::FirstName, 25}, {Field::Surname, 25},    {Field::Street, 40},    {Field::Postcode, 5},
    {Field::Province, 2},   {Field::StateCode, 3},
};

} // namespace

// Each widget is bound in m_fields as it is created, so line() and combo() work only after the
// matching edit() or list() call. The shared bindings come after that.
TabCollegamenti::TabCollegamenti(ResponseContext& context, QWidget* parent)
    : EntityTab(context, {13, 14, 15, 16}, parent), m_entry(context.db), m_fields(fieldNames)
{
    // The list takes the spare height, and only one row can be selected at a time.
    m_list = new GridView(this);
    m_list->setObjectName(QStringLiteral("LVRcol"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setMinimumHeight(formparts::listHeight(m_list));
    // A negative row does nothing. Any other row loads the record whose number is in that row's
    // "Num" column.
    connect(m_list, &GridView::rowActivated, this, [this](int r) {
        if (r >= 0)
            loadRecord(m_list->grid()->text(r, m_list->grid()->columnOf(QStringLiteral("Num"))));
    });

    m_form = new QWidget(this);
    // Creates a line edit on m_form, binds it under f and returns what bind returns.
    const auto edit = [this](Field f) { return m_fields.bind(f, new QLineEdit(m_form)); };
    // With NoInsert, text typed into an editable list only picks an item and never adds one. The
    // width holds 24 characters whatever the items are.
    const auto list = [this](Field f, bool editable) {
        auto* c = m_fields.bind(f, new QComboBox(m_form));
        c->setEditable(editable);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setMinimumContentsLength(24);
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        return c;
    };
    // Both calendar buttons share one picker. Settings are captured by reference, so the start
    // date comes from the settings at the moment the lambda runs.
    const auto picker =
        CalendarButton::calendar([&settings = context.settings] { return formparts::startDate(settings); });
    // NoFocus keeps the calendar buttons out of the Tab and Enter path through the form.
    const auto calendar = [&](int index, QLineEdit* field) {
        auto* button = new CalendarButton(index, field, picker, m_form);
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    };

    // Created in the order of the screen, which is the order Tab and Enter follow.
    auto* number = edit(Field::Number);
    // The number stays hidden but still holds the key that form(), setForm and deleteCurrent use.
    number->hide();
    QComboBox* kinds = list(Field::KindList, true);
    QLineEdit* kindCode = edit(Field::KindCode);
    QLineEdit* start = edit(Field::Start);
    QLineEdit* end = edit(Field::End);
    QComboBox* personKind = list(Field::PersonKind, false);
    personKind->addItems({QStringLiteral("PF"), QStringLiteral("PNF")});
    personKind->setMinimumContentsLength(5);
    QLineEdit* fiscalCode = edit(Field::FiscalCode);
    QLineEdit* vatNumber = edit(Field::VatNumber);
    QLineEdit* companyName = edit(Field::CompanyName);
    QLineEdit* firstName = edit(Field::FirstName);
    QLineEdit* surname = edit(Field::Surname);
    QLineEdit* street = edit(Field::Street);
    QLineEdit* postcode = edit(Field::Postcode);
    // The municipality list is bound directly rather than through list(). It gets the same width
    // rules but keeps its own editable and insert settings.
    auto* municipalities = m_fields.bind(Field::MunicipalityList, new MunicipalityCombo(4, m_form));
    municipalities->setMinimumContentsLength(24);
    municipalities->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    QLineEdit* municipality = edit(Field::Municipality);
    // This hidden line mirrors the municipality: setForm writes the same text to it and to the
    // list. form() reads only the list.
    municipality->hide();
    QLineEdit* province = edit(Field::Province);
    QComboBox* states = list(Field::StateList, true);
    QLineEdit* stateCode = edit(Field::StateCode);

    // line() reads each entry as a QLineEdit, so every Field in maxLengths must be bound to a line
    // edit.
    for (const auto& [f, length] : maxLengths)
        line(f)->setMaxLength(length);
    // The two codes are locked and disabled, so the user cannot type them. Both are in
    // sharedFields, which lets the workspace's code lists fill them.
    for (QLineEdit* code : {kindCode, stateCode}) {
        formparts::lock(code);
        code->setEnabled(false);
        formparts::charWidth(code, 4);
    }
    formparts::dateWidth(start);
    formparts::dateWidth(end);
    formparts::charWidth(fiscalCode, 17, QLatin1Char('M'));
    formparts::charWidth(vatNumber, 12);
    formparts::charWidth(firstName, 30);
    formparts::charWidth(surname, 30);
    formparts::charWidth(street, 48);
    formparts::charWidth(postcode, 6);
    formparts::charWidth(province, 3);
    // The binding must follow creation, because m_fields.widget(own) has to return the widget
    // already made.
    for (const auto& [own, shared] : sharedFields)
        m_context.fields.bind(shared, m_fields.widget(own));

    using formparts::caption;
    // Captions sit in columns 0, 2 and 4 and fields in 1, 3 and 5. The stretch on the empty column
    // 6 takes the spare width, so the fields keep their set widths.
    auto* grid = new QGridLayout(m_form);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    grid->addWidget(caption(QStringLiteral("Tipo Collegamento"), m_form), 0, 0);
    grid->addWidget(formparts::row(m_form, {kinds, kindCode}), 0, 1);
    grid->addWidget(caption(QStringLiteral("Data Inizio"), m_form), 0, 2);
    grid->addWidget(formparts::row(m_form, {start, calendar(8, start)}), 0, 3);
    grid->addWidget(caption(QStringLiteral("Data Fine"), m_form), 0, 4);
    grid->addWidget(formparts::row(m_form, {end, calendar(9, end)}), 0, 5);

    grid->addWidget(caption(QStringLiteral("Tipo"), m_form), 1, 0);
    grid->addWidget(formparts::row(m_form, {personKind}), 1, 1);
    grid->addWidget(caption(QStringLiteral("Codice Fiscale"), m_form), 1, 2);
    grid->addWidget(formparts::row(m_form, {fiscalCode}), 1, 3);
    grid->addWidget(caption(QStringLiteral("Partita Iva"), m_form), 1, 4);
    grid->addWidget(formparts::row(m_form, {vatNumber}), 1, 5);

    grid->addWidget(caption(QStringLiteral("Denominazione"), m_form), 2, 0);
    // The company name fills columns 1 to 5 on its own row.
    grid->addWidget(companyName, 2, 1, 1, 5);

    grid->addWidget(caption(QStringLiteral("Nome"), m_form), 3, 0);
    grid->addWidget(formparts::row(m_form, {firstName}), 3, 1);
    grid->addWidget(caption(QStringLiteral("Cognome"), m_form), 3, 2);
    grid->addWidget(formparts::row(m_form, {surname}), 3, 3, 1, 3);

    grid->addWidget(caption(QStringLiteral("Indirizzo "), m_form), 4, 0);
    grid->addWidget(formparts::row(m_form, {street}), 4, 1, 1, 3);
    grid->addWidget(caption(QStringLiteral("C.A.P."), m_form), 4, 4);
    grid->addWidget(formparts::row(m_form, {postcode}), 4, 5);

    grid->addWidget(caption(QStringLiteral("Comune"), m_form), 5, 0);
    grid->addWidget(formparts::row(m_form, {municipalities}), 5, 1);
    grid->addWidget(caption(QStringLiteral("Provincia"), m_form), 5, 2);
    grid->addWidget(formparts::row(m_form, {province}), 5, 3);
    grid->addWidget(caption(QStringLiteral("Stato"), m_form), 5, 4);
    grid->addWidget(formparts::row(m_form, {states, stateCode}), 5, 5);
    grid->setColumnStretch(6, 1);

    // The form stays hidden and the tab is not viewing until loadRecord finds a record or
    // prepareAdd shows the form.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_form);
    layout->addWidget(buttonRow());
    m_form->hide();
    setViewing(false);
}

// The key is built from the selection when called, so a change of selection shows at the next
// load, delete or save.
AccountKey TabCollegamenti::account() const
{
    const ResponseSelection& s = m_context.selection;
    return {{s.request, s.subjectFiscalCode, s.subjectVatNumber}, s.account};
}

// fillNumberedList returns the number to load. 0 is passed on as an empty string, and loadRecord's
// toInt turns it back into 0.
void TabCollegamenti::loadList()
{
    const int number =
        fillNumberedList(m_list, AccountLinkEntry::listQuery(m_context.db.dialect()),
                         AccountLinkEntry::listParams(account()), m_context.selection.reselectLink,
                         QStringLiteral("Errore nella lettura dei collegamenti: "), {false, false, false});
    loadRecord(number == 0 ? QString() : QString::number(number));
}

// The number is trimmed before toInt, so " 12 " gives 12 and text that is not a number gives 0.
void TabCollegamenti::loadRecord(const QString& number)
{
    const auto found = m_entry.load(account(), number.trimmed().toInt());
    // After a read error the message is shown, and the code then falls through to the check on
    // value.
    if (found.error)
        m_context.dialogs.message(QStringLiteral("Errore nella lettura del collegamento: ") +
                                      found.error->describe(),
                                  programTitle(), Icon::Critical);
    // A missing record, including one missing after an error, clears the widgets, hides the form
    // and leaves viewing mode.
    if (!found.value) {
        setForm({});
        m_form->hide();
        setViewing(false);
        return;
    }
    setForm(m_entry.formOf(*found.value));
    m_form->show();
    setViewing(true);
}

// The municipality comes from the visible list, not from the hidden Municipality line.
AccountLinkForm TabCollegamenti::form() const
{
    AccountLinkForm f;
    f.number = line(Field::Number)->text();
    f.kindCode = line(Field::KindCode)->text();
    f.kindText = combo(Field::KindList)->currentText();
    f.start = line(Field::Start)->text();
    f.end = line(Field::End)->text();
    f.personKind = combo(Field::PersonKind)->currentText();
    f.fiscalCode = line(Field::FiscalCode)->text();
    f.vatNumber = line(Field::VatNumber)->text();
    f.companyName = line(Field::CompanyName)->text();
    f.firstName = line(Field::FirstName)->text();
    f.surname = line(Field::Surname)->text();
    f.street = line(Field::Street)->text();
    f.postcode = line(Field::Postcode)->text();
    f.municipality = combo(Field::MunicipalityList)->currentText();
    f.province = line(Field::Province)->text();
    f.stateCode = line(Field::StateCode)->text();
    f.stateText = combo(Field::StateList)->currentText();
    return f;
}

// setComboText is used for the three lists, while the line edits are set directly.
void TabCollegamenti::setForm(const AccountLinkForm& f)
{
    line(Field::Number)->setText(f.number);
    line(Field::KindCode)->setText(f.kindCode);
    formparts::setComboText(combo(Field::KindList), f.kindText);
    line(Field::Start)->setText(f.start);
    line(Field::End)->setText(f.end);
    formparts::setComboText(combo(Field::PersonKind), f.personKind);
    line(Field::FiscalCode)->setText(f.fiscalCode);
    line(Field::VatNumber)->setText(f.vatNumber);
    line(Field::CompanyName)->setText(f.companyName);
    line(Field::FirstName)->setText(f.firstName);
    line(Field::Surname)->setText(f.surname);
    line(Field::Street)->setText(f.street);
    line(Field::Postcode)->setText(f.postcode);
    formparts::setComboText(combo(Field::MunicipalityList), f.municipality);
    line(Field::Municipality)->setText(f.municipality);
    line(Field::Province)->setText(f.province);
    line(Field::StateCode)->setText(f.stateCode);
    formparts::setComboText(combo(Field::StateList), f.stateText);
}

// A new link starts with state ITA / ITALIA. If the next number cannot be read, a message is shown
// and the number stays empty.
void TabCollegamenti::prepareAdd()
{
    AccountLinkForm f;
    f.stateCode = QStringLiteral("ITA");
    f.stateText = QStringLiteral("ITALIA");
    const auto next = m_entry.nextNumber(account());
    if (next.error)
        m_context.dialogs.message(QStringLiteral("Errore nella lettura dei collegamenti: ") +
                                      next.error->describe(),
                                  programTitle(), Icon::Critical);
    else
        f.number = QString::number(next.value);
    setForm(f);
    m_form->show();
    // Focus goes to the kind list, the first visible field in screen order.
    combo(Field::KindList)->setFocus();
}

QString TabCollegamenti::deleteQuestion() const
{
    return QStringLiteral("Sei sicuro di voler cancellare questo collegamento?");
}

// The hidden number is trimmed and converted as in loadRecord. A failure shows a message and
// returns false.
bool TabCollegamenti::deleteCurrent()
{
    if (auto error = m_entry.remove(account(), line(Field::Number)->text().trimmed().toInt())) {
        m_context.dialogs.message(QStringLiteral("Errore nella cancellazione del collegamento: ") +
                                      error->describe(),
                                  programTitle(), Icon::Critical);
        return false;
    }
    return true;
}

// check() may rewrite f's dates into their normalised form. They are written back to the fields
// before the failure test, so the user sees them either way.
bool TabCollegamenti::save()
{
    AccountLinkForm f = form();
    const auto failed = AccountLinkEntry::check(f);
    // The dates take their normalised form, also when a later check fails.
    line(Field::Start)->setText(f.start);
    line(Field::End)->setText(f.end);
    if (failed) {
        reportError(failed->field, failed->message);
        return false;
    }
    // adding() tells the entry whether to insert a new record or update the one shown.
    const AccountLinkEntry::Saved saved = m_entry.save(account(), f, adding());
    if (saved.error) {
        m_context.dialogs.message(QStringLiteral("Errore nella registrazione del collegamento: ") +
                                      saved.error->describe(),
                                  programTitle(), Icon::Critical);
        return false;
    }
    // Setting reselectLink before loadList lets the list select the saved link and reload it into
    // the form.
    m_context.selection.reselectLink = saved.number;
    loadList();
    return true;
}

} // namespace vespo
