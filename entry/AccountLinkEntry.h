#pragma once

#include <optional>

#include <QString>
#include <QVariantList>

#include "AccountLinkRepository.h"
#include "CodeLookup.h"
#include "EntryError.h"

namespace vespo {

// The fields of the links tab as typed: tcol(0) to tcol(13), the lists cmb(5),
// cmb(4), com(4) and sta(3).
struct AccountLinkForm
{
    QString number;       // tcol(0), hidden
    QString kindCode;     // tcol(1), code of T_TCOL
    QString kindText;     // cmb(5), its description
    QString start;        // tcol(2)
    QString end;          // tcol(3)
    QString personKind;   // cmb(4): "PF" or "PNF"
    QString fiscalCode;   // tcol(4)
    QString vatNumber;    // tcol(5)
    QString companyName;  // tcol(6)
    QString firstName;    // tcol(7)
    QString surname;      // tcol(8)
    QString street;       // tcol(9)
    QString postcode;     // tcol(10)
    QString municipality; // com(4) (tcol(11) beneath it)
    QString province;     // tcol(12)
    QString stateCode;    // tcol(13), code of T_STATO
    QString stateText;    // sta(3), its description

    bool operator==(const AccountLinkForm&) const = default;
};

// The links of the current account with other persons (B_COLLEGAMENTI): the list,
// the record, the checks of a save, the save and the delete. Rows are listed,
// read, numbered, saved and deleted by one key: request, subject (CF and PIVA),
// account and number.
class AccountLinkEntry
{
  public:
    struct Saved
    {
        int number = 0; // the number the link is stored with
        std::optional<DbError> error;
    };

    explicit AccountLinkEntry(Database& db);

    // The query of the list LVRcol (columns Num, TC, Inizio, Fine, TP, Denominazione,
    // Cognome) and its values.
    static QString listQuery(const Dialect& dialect);
    static QVariantList listParams(const AccountKey& account);

    // The checks of Conferma in their order; the dates are normalised in place
    // (dd/mm/yyyy, an empty end date stays empty) whenever they are not invalid.
    static std::optional<EntryError> check(AccountLinkForm& form);

    Fetched<std::optional<AccountLink>> load(const AccountKey& account, int number) const;
    // The field texts of a stored link, with the descriptions of its codes.
    AccountLinkForm formOf(const AccountLink& link) const;

    // The number the next link of the account takes now.
    Fetched<int> nextNumber(const AccountKey& account) const;
    // Writes a checked form: a new link takes the account's next number, a loaded one
    // keeps its own. One transaction: on an error nothing is kept.
    Saved save(const AccountKey& account, const AccountLinkForm& form, bool adding);
    std::optional<DbError> remove(const AccountKey& account, int number);

  private:
    AccountLinkRepository m_links;
    CodeLookup m_lookup;
};

} // namespace vespo
