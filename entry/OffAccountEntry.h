#pragma once

#include <optional>

#include <QString>
#include <QVariantList>

#include "AnswerHeader.h"
#include "CodeLookup.h"
#include "EntryError.h"
#include "OffAccountTransactionRepository.h"

namespace vespo {

// The fields of the off-account transactions tab as typed: topx(0) to topx(10),
// the list cmb(6) and the currency picker FDivisa5.
struct OffAccountForm
{
    QString number;             // topx(0)
    QString registrationDate;   // topx(1)
    QString valueDate;          // topx(2)
    QString currency;           // FDivisa5
    QString amount;             // topx(4)
    QString sign;               // topx(5)
    QString kindCode;           // topx(6), code of T_INDAGINI
    QString kindText;           // cmb(6), its description
    QString description;        // topx(7)
    QString executorFiscalCode; // topx(8)
    QString executorFirstName;  // topx(9)
    QString executorSurname;    // topx(10)

    bool operator==(const OffAccountForm&) const = default;
};

// The off-account transactions of the request's subjects (B_OEXTRA): the list, the
// record, the checks of a save, the save and the delete. They are numbered over
// the whole request, so the number alone tells the rows of one request apart: the
// list shows every subject's rows, and a row is read, saved and deleted under the
// subject it belongs to.
class OffAccountEntry
{
  public:
    struct Saved
    {
        int number = 0; // the number the transaction is stored with
        std::optional<DbError> error;
    };

    explicit OffAccountEntry(Database& db);

    // The query of the list LVRopx (columns Num, Tipo, Registrazione, Valuta,
    // Descrizione, S, Importo, Divisa, Esecutore) and its values.
    static QString listQuery(const Dialect& dialect);
    static QVariantList listParams(const QString& request);

    // The checks of Conferma in their order. An empty currency becomes "EUR"; the
    // dates, which may stay empty, are normalised in place unless invalid.
    static std::optional<EntryError> check(OffAccountForm& form);

    // The transaction with that number; where older data hold the number twice in
    // the request, the current subject's row comes first.
    Fetched<std::optional<OffAccountTransaction>> load(const SubjectKey& current, int number) const;
    // The field texts of a stored transaction, with the description of its type.
    OffAccountForm formOf(const OffAccountTransaction& transaction) const;

    // The number the next off-account transaction of the request takes now.
    Fetched<int> nextNumber(const SubjectKey& subject) const;
    // Writes a checked form under its subject: a new transaction takes the next
    // number, a loaded one keeps its own. The request row's header (response date
    // and number, ESISTONO_OEXTRA "1") is written in the same transaction: on an
    // error nothing of the save is kept.
    Saved save(const SubjectKey& owner, const OffAccountForm& form, bool adding, const AnswerHeader& header);
    std::optional<DbError> remove(const SubjectKey& owner, int number);

  private:
    Database& m_db;
    OffAccountTransactionRepository m_transactions;
    CodeLookup m_lookup;
};

} // namespace vespo
