#pragma once

#include <optional>

#include <QString>
#include <QVariantList>

#include "AccountTransaction.h"
#include "AccountTransactionForm.h"
#include "AccountTransactionRepository.h"
#include "DbError.h"
#include "EntryError.h"
#include "Fetched.h"

namespace vespo {

class Database;

// The transactions of an account as the transactions tab edits them
// (B_OPERAZIONI). A transaction is listed, read, numbered and deleted by request,
// account number and number — the list of an account shows the transactions of
// every subject holding an account of that number — so the row the clerk sees is
// the row he edits and deletes.
class AccountTransactionEntry
{
  public:
    struct ListQuery
    {
        QString sql;
        QVariantList params;
    };

    struct Saved
    {
        int number = 0; // the number the transaction is stored under
        std::optional<DbError> error;
    };

    explicit AccountTransactionEntry(Database& db);

    // The checks of a confirmation, in their order; the first failure is returned.
    // Normalises the dates to dd/mm/yyyy and an empty currency to "EUR" as it goes,
    // and on success the amount in the amount format.
    static std::optional<EntryError> check(AccountTransactionForm& form);

    // Writes the checked form onto a row (its key and number stay).
    static void apply(const AccountTransactionForm& form, AccountTransaction& row);
    static AccountTransactionForm toForm(const AccountTransaction& row);

    // The list LVRope of the account: Num, Tipo, Registrazione, Valuta,
    // Descrizione, S, Importo, Divisa, Esecutore, by number.
    ListQuery listQuery(const QString& request, const QString& account) const;

    Fetched<std::optional<AccountTransactionForm>> load(const QString& request, const QString& account,
                                                        int number) const;
    // The number the next transaction of the account would take, shown while adding.
    Fetched<int> nextNumber(const AccountKey& account) const;

    // Adds the checked form to the account with the account's next number, safe
    // against other workstations adding at once.
    Saved add(const AccountKey& account, const AccountTransactionForm& form);
    // Changes the transaction of that number; when it is gone meanwhile, stores it
    // again under the account given.
    Saved update(const AccountKey& account, int number, const AccountTransactionForm& form);

    std::optional<DbError> remove(const QString& request, const QString& account, int number);

  private:
    AccountTransactionRepository m_transactions;
    Database& m_db;
};

} // namespace vespo
