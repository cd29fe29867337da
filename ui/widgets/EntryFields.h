/*
 * Names the fields of the response workspace that the field rules and code lists act on, and gives
 * each one the name of its control. EntryField numbers the fields, EntryFields is a FieldBinding
 * keyed by that enum with one slot per field, and entryFieldNames supplies the field-to-name
 * table. The enum, the trailing comment of each of its entries and the name table describe the
 * same fields, so a field added, removed or renamed must be changed in all three.
 */
#pragma once

#include "FieldBinding.h"

namespace vespo {

// The fields of the response workspace that the field rules and the code lists
// act on, bound by the workspace (or a test's stand-in) to its widgets.
enum class EntryField
{
    // Each trailing comment repeats the control name that entryFieldNames gives the same entry;
    // keep the two in step.
    SubjectType,                  // cmb(1)
    SubjectFiscalCode,            // tsog(2)
    SubjectFirstName,             // tsog(5)
    SubjectSurname,               // tsog(6)
    SubjectBranchCode,            // tsog(7)
    SubjectBranchList,            // cmb(7)
    BirthMunicipality,            // tsog(10)
    BirthMunicipalityList,        // com(1)
    BirthStateCode,               // tsog(11)
    BirthStateList,               // sta(4)
    ResidencePostcode,            // tsog(13)
    ResidenceMunicipality,        // tsog(14)
    ResidenceProvince,            // tsog(15)
    ResidenceStateCode,           // tsog(16)
    ResidenceMunicipalityList,    // com(2)
    ResidenceStateList,           // sta(2)
    SeatPostcode,                 // tsog(18)
    SeatMunicipality,             // tsog(19)
    SeatProvince,                 // tsog(20)
    SeatStateCode,                // tsog(21)
    SeatMunicipalityList,         // com(3)
    SeatStateList,                // sta(1)
    // The account group uses trap names; only its amount fields trap(11), trap(15) and trap(17)
    // are named in EntryFieldRules' own description of the amount format.
    AccountTypeCode,              // trap(2)
    AccountTypeList,              // cmb(2)
    OpeningBalanceAmount,         // trap(11)
    ClosingBalanceAmount,         // trap(15)
    AccountAmount,                // trap(17)
    AccountDescription,           // trap(19)
    // Transaction fields use tope names numbered 1 to 9, with tope(2) and tope(3) absent from the
    // list.
    RegistrationDate,             // tope(1)
    Amount,                       // tope(4)
    Sign,                         // tope(5)
    KindCode,                     // tope(6)
    KindList,                     // cmb(3)
    ExecutorFiscalCode,           // tope(7)
    ExecutorFirstName,            // tope(8)
    ExecutorSurname,              // tope(9)
    // The off-account fields use topx names, but their numbering is not a copy of tope: the
    // executor fiscal code is topx(8) here against tope(7) above, so each name must be read from
    // the table.
    OffAccountRegistrationDate,   // topx(1)
    OffAccountAmount,             // topx(4)
    OffAccountSign,               // topx(5)
    OffAccountKindCode,           // topx(6)
    OffAccountKindList,           // cmb(6)
    OffAccountExecutorFiscalCode, // topx(8)
    OffAccountExecutorFirstName,  // topx(9)
    OffAccountExecutorSurname,    // topx(10)
    // The link group mixes tcol text boxes with a cmb list and shared com and sta lists, like the
    // subject's residence and seat groups.
    LinkTypeCode,                 // tcol(1)
    LinkTypeList,                 // cmb(5)
    LinkPostcode,                 // tcol(10)
    LinkMunicipality,             // tcol(11)
    LinkProvince,                 // tcol(12)
    LinkStateCode,                // tcol(13)
    LinkMunicipalityList,         // com(4)
    LinkStateList,                // sta(3)
    // Count must stay last: its value is the number of fields and sizes the EntryFields binding,
    // so an entry placed after it would fall outside the binding.
    Count
};

using EntryFields = FieldBinding<EntryField, std::size_t(EntryField::Count)>;

// The control name of each entry field.
inline const EntryFields::Names& entryFieldNames()
{
    using F = EntryField;
    // A function-local static is built once, on the first call, and each later call returns the
    // same table.
    static const EntryFields::Names names{{
        {F::SubjectType, "cmb(1)"},
        {F::SubjectFiscalCode, "tsog(2)"},
        {F::SubjectFirstName, "tsog(5)"},
        {F::SubjectSurname, "tsog(6)"},
        {F::SubjectBranchCode, "tsog(7)"},
        {F::SubjectBranchList, "cmb(7)"},
        {F::BirthMunicipality, "tsog(10)"},
        {F::BirthMunicipalityList, "com(1)"},
        {F::BirthStateCode, "tsog(11)"},
        {F::BirthStateList, "sta(4)"},
        {F::ResidencePostcode, "tsog(13)"},
        {F::ResidenceMunicipality, "tsog(14)"},
        {F::ResidenceProvince, "tsog(15)"},
        {F::ResidenceStateCode, "tsog(16)"},
        {F::ResidenceMunicipalityList, "com(2)"},
        {F::ResidenceStateList, "sta(2)"},
        {F::SeatPostcode, "tsog(18)"},
        {F::SeatMunicipality, "tsog(19)"},
        {F::SeatProvince, "tsog(20)"},
        {F::SeatStateCode, "tsog(21)"},
        {F::SeatMunicipalityList, "com(3)"},
        {F::SeatStateList, "sta(1)"},
        {F::AccountTypeCode, "trap(2)"},
        {F::AccountTypeList, "cmb(2)"},
        {F::OpeningBalanceAmount, "trap(11)"},
        {F::ClosingBalanceAmount, "trap(15)"},
        {F::AccountAmount, "trap(17)"},
        {F::AccountDescription, "trap(19)"},
        {F::RegistrationDate, "tope(1)"},
        {F::Amount, "tope(4)"},
        {F::Sign, "tope(5)"},
        {F::KindCode, "tope(6)"},
        {F::KindList, "cmb(3)"},
        {F::ExecutorFiscalCode, "tope(7)"},
        {F::ExecutorFirstName, "tope(8)"},
        {F::ExecutorSurname, "tope(9)"},
        {F::OffAccountRegistrationDate, "topx(1)"},
        {F::OffAccountAmount, "topx(4)"},
        {F::OffAccountSign, "topx(5)"},
        {F::OffAccountKindCode, "topx(6)"},
        {F::OffAccountKindList, "cmb(6)"},
        {F::OffAccountExecutorFiscalCode, "topx(8)"},
        {F::OffAccountExecutorFirstName, "topx(9)"},
        {F::OffAccountExecutorSurname, "topx(10)"},
        {F::LinkTypeCode, "tcol(1)"},
        {F::LinkTypeList, "cmb(5)"},
        {F::LinkPostcode, "tcol(10)"},
        {F::LinkMunicipality, "tcol(11)"},
        {F::LinkProvince, "tcol(12)"},
        {F::LinkStateCode, "tcol(13)"},
        {F::LinkMunicipalityList, "com(4)"},
        {F::LinkStateList, "sta(3)"},
    }};
    // Callers get a reference to the one shared table, not a copy.
    return names;
}

} // namespace vespo
