#pragma once

#include <optional>

#include <QString>
#include <QVariantList>

#include "Account.h"
#include "AccountForm.h"
#include "AccountRepository.h"
#include "AnswerHeader.h"
#include "DbError.h"
#include "EntryError.h"
#include "Fetched.h"

namespace vespo {

class Database;

// The accounts of a subject as the accounts tab edits them (B_RAPPORTI): the
// checks of a confirmation, the save together with the request's header columns,
// the list, and the delete with the transactions and links that hang on the account.
class AccountEntry
{
  public:
    // A list query with its bound values.
    struct ListQuery
    {
        QString sql;
        QVariantList params;
    };

    // What hangs on an account and goes with it when it is deleted.
    struct Dependents
    {
        int transactions = 0; // B_OPERAZIONI rows found only through this account
        int links = 0;        // B_COLLEGAMENTI rows of this account

        int total() const { return transactions + links; }
    };

    explicit AccountEntry(Database& db);

    // The checks of a confirmation, in their order; the first failure is returned.
    // Normalises the form as it goes: dates to dd/mm/yyyy (an empty optional date
    // stays empty), empty currencies to "EUR", an empty branch to "00000", and on
    // success both balances in the amount format.
    static std::optional<EntryError> check(AccountForm& form);

    // The row a checked form makes for the subject.
    static Account toRecord(const SubjectKey& subject, const AccountForm& form);
    // The fields showing a stored row: dates dd/mm/yyyy (the zero date empty),
    // amounts in the amount format.
    static AccountForm toForm(const Account& account);

    // The list LVRrap of the subject's accounts: Numero, Tipo, Accensione,
    // Saldo_Iniziale, Saldo_Finale, in stored order.
    ListQuery listQuery(const SubjectKey& subject) const;

    Fetched<std::optional<AccountForm>> load(const AccountKey& key) const;

    // Writes the checked form under the subject (changing the account of that
    // number, or adding it) and the request row's header columns with
    // ESISTONO_RAPPORTI "1", in one transaction: a refusal keeps nothing.
    std::optional<DbError> save(const SubjectKey& subject, const AccountForm& form,
                                const AnswerHeader& header);

    // The transactions and links that would be left without their account. A
    // transaction is found by request and account number, so it hangs on this
    // account only when no other subject of the request holds that number.
    Fetched<Dependents> dependents(const AccountKey& key) const;
    // Deletes the account, with its dependents when asked, in one transaction.
    std::optional<DbError> remove(const AccountKey& key, bool withDependents);

  private:
    Database& m_db;
    AccountRepository m_accounts;
};

} // namespace vespo
