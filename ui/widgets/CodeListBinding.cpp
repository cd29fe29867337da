/*
 * Connects the code-list and municipality combo boxes of the entry form to the boxes they fill.
 * Every list is looked up through EntryFields, and any list the form lacks is skipped. fill adds
 * the table items with signals blocked, so loading never triggers a choice. A user choice in a
 * code list writes the matching code. A municipality choice writes its stored name, and for
 * residence, seat and link also the postcode, province, and the Italian state code and name.
 */
#include "CodeListBinding.h"

#include <QComboBox>
#include <QLineEdit>

#include "DebugLog.h"
#include "MunicipalityCombo.h"

namespace vespo {

namespace {

using F = EntryField;

// Connects a description list to the code table it looks up and to the line edit that receives the
// code.
struct CodeList
{
    EntryField list;
    CodeLookup::Table table;
    EntryField codeField;
};

// Each code list and the box its chosen code goes to.
constexpr CodeList codeLists[] = {
    {F::AccountTypeList, CodeLookup::Table::Rap, F::AccountTypeCode},
    {F::KindList, CodeLookup::Table::Indagini, F::KindCode},
    {F::OffAccountKindList, CodeLookup::Table::Indagini, F::OffAccountKindCode},
    {F::LinkTypeList, CodeLookup::Table::Col, F::LinkTypeCode},
    {F::SubjectBranchList, CodeLookup::Table::Ramo, F::SubjectBranchCode},
    {F::BirthStateList, CodeLookup::Table::Stato, F::BirthStateCode},
    {F::ResidenceStateList, CodeLookup::Table::Stato, F::ResidenceStateCode},
    {F::SeatStateList, CodeLookup::Table::Stato, F::SeatStateCode},
    {F::LinkStateList, CodeLookup::Table::Stato, F::LinkStateCode},
};

// Connects a municipality list to the fields a found municipality writes into. The postcode,
// province and state fields are used only when full is true.
struct Address
{
    EntryField list;
    EntryField name;
    bool full; // false: the birth municipality sets the name only
    EntryField postcode;
    EntryField province;
    EntryField stateCode;
    EntryField state;
};

// com(1) to com(4).
constexpr Address addresses[] = {
    {F::BirthMunicipalityList, F::BirthMunicipality, false, {}, {}, {}, {}},
    {F::ResidenceMunicipalityList, F::ResidenceMunicipality, true, F::ResidencePostcode, F::ResidenceProvince,
     F::ResidenceStateCode, F::ResidenceStateList},
    {F::SeatMunicipalityList, F::SeatMunicipality, true, F::SeatPostcode, F::SeatProvince, F::SeatStateCode,
     F::SeatStateList},
    {F::LinkMunicipalityList, F::LinkMunicipality, true, F::LinkPostcode, F::LinkProvince, F::LinkStateCode,
     F::LinkStateList},
};

} // namespace

CodeListBinding::CodeListBinding(const EntryFields& fields, const Database& db, QObject* parent)
    : QObject(parent), m_fields(fields), m_lookup(db), m_municipalities(db), m_db(db)
{
    for (const CodeList& entry : codeLists) {
        const EntryField list = entry.list;
        if (QComboBox* c = combo(list))
            connect(c, &QComboBox::textActivated, this,
                    [this, list](const QString& text) { listChosen(list, text); });
    }
    for (const Address& a : addresses) {
        QComboBox* c = combo(a.list);
        if (!c)
            continue;
        const EntryField list = a.list;
        connect(c, &QComboBox::textActivated, this, [this, list] { municipalityChosen(list); });
        if (auto* typing = qobject_cast<MunicipalityCombo*>(c))
            connect(typing, &MunicipalityCombo::typed, this, [this, list] { municipalityChosen(list); });
    }
}

QComboBox* CodeListBinding::combo(EntryField f) const
{
    return m_fields.as<QComboBox>(f);
}

void CodeListBinding::setField(EntryField f, const QString& text) const
{
    if (QLineEdit* edit = m_fields.as<QLineEdit>(f))
        edit->setText(text);
}

void CodeListBinding::setComboText(QComboBox* combo, const QString& text)
{
    if (!combo)
        return;
    // MatchFixedString compares without regard to case. Without a match, an editable box shows the
    // text, while a non-editable box keeps its current item.
    const int index = combo->findText(text, Qt::MatchFixedString);
    if (index >= 0)
        combo->setCurrentIndex(index);
    else if (combo->isEditable())
        combo->setEditText(text);
}

void CodeListBinding::loadCodeTables(const DebugLog& log)
{
    log.write(QStringLiteral(" CaricaTabelle"));
    fill(CodeTableLists(m_db, log).load());
    log.write(QStringLiteral(" CaricaTabelle OK"));
}

void CodeListBinding::fill(const CodeTableLists::Lists& lists)
{
    // The blocker stops addItems and setCurrentIndex from emitting signals. Index -1 leaves the
    // box with no selection.
    const auto add = [this](EntryField list, const QStringList& items) {
        if (QComboBox* c = combo(list)) {
            const QSignalBlocker blocker(c);
            c->addItems(items);
            c->setCurrentIndex(-1);
        }
    };
    add(F::AccountTypeList, lists.accountTypes);
    add(F::SubjectBranchList, lists.branches);
    add(F::KindList, lists.movementTypes);
    add(F::OffAccountKindList, lists.movementTypes);
    add(F::LinkTypeList, lists.linkTypes);
    for (EntryField list : {F::SeatStateList, F::ResidenceStateList, F::LinkStateList, F::BirthStateList})
        add(list, lists.states);
    if (QComboBox* branches = combo(F::SubjectBranchList); branches && branches->lineEdit())
        branches->lineEdit()->setSelection(0, 0);
}

void CodeListBinding::listChosen(EntryField list, const QString& text)
{
    // Code lists are handled here. Any other list is passed on as a municipality list.
    for (const CodeList& entry : codeLists) {
        if (list != entry.list)
            continue;
        setField(entry.codeField, m_lookup.code(entry.table, text));
        // An account type also names the account, unless it already has a description.
        if (entry.table == CodeLookup::Table::Rap) {
            QLineEdit* description = m_fields.as<QLineEdit>(F::AccountDescription);
            if (description && description->text().trimmed().isEmpty())
                description->setText(text);
        }
        return;
    }
    municipalityChosen(list);
}

void CodeListBinding::municipalityChosen(EntryField list)
{
    const Address* address = nullptr;
    // Each list appears once in addresses, so at most one entry matches. An unknown list leaves
    // address null and returns.
    for (const Address& a : addresses)
        if (a.list == list)
            address = &a;
    QComboBox* combo = this->combo(list);
    if (!address || !combo)
        return;
    const auto found = m_municipalities.find(combo->currentText());
    // A municipality that is not found leaves every field as it is.
    if (!found)
        return;
    // The stored spelling; a completed tail stays selected when the text is the same.
    if (QLineEdit* edit = combo->lineEdit(); edit && edit->text() != found->name) {
        edit->setText(found->name);
    } else if (!combo->lineEdit()) {
        setComboText(combo, found->name);
    }
    setField(address->name, found->name);
    // The birth municipality stops after the name.
    if (!address->full)
        return;
    setField(address->postcode, found->postcode);
    setField(address->province, found->province);
    // A municipality found in the directory is taken as Italian, so the state is set to ITA and
    // ITALIA.
    setField(address->stateCode, QStringLiteral("ITA"));
    setComboText(this->combo(address->state), QStringLiteral("ITALIA"));
}

} // namespace vespo
