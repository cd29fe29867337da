/*
 * Backs the transactions tab: it checks a typed transaction, copies the checked fields onto a row
 * and back, builds the tab's list query, and adds, changes or deletes rows through the transaction
 * repository. Lists, loads and deletes go by request and account number only, while add and
 * nextNumber take the full account key. apply writes only the form's columns and a fixed
 * extra-account code, so a row's key and number come from rowOfAccount on an add and from the
 * stored row on an update.
 */
#include "AccountTransactionEntry.h"

#include "AmountFormat.h"
#include "Conversions.h"
#include "Database.h"
#include "DateCheck.h"
#include "FiscalCodeCheck.h"
#include "RecordValues.h"

namespace vespo {

namespace {

bool blank(const QString& text)
{
    return text.trimmed().isEmpty();
}

// A required date: valid, and the field takes its normalised form; an empty
// date is cleared and refused.
bool checkDate(QString& field)
{
    // An invalid date leaves the field untouched; any other outcome overwrites it before the Valid
    // test.
    const DateCheck::Outcome outcome = DateCheck::check(field);
    if (outcome.result == DateCheck::Result::Invalid)
        return false;
    field = outcome.date;
    return outcome.result == DateCheck::Result::Valid;
}

EntryError error(const char* field, const char* message)
{
    // The message is read as UTF-8 because the texts carry accented letters; the field name is
    // plain Latin-1.
    return {QString::fromLatin1(field), QString::fromUtf8(message)};
}

} // namespace

AccountTransactionEntry::AccountTransactionEntry(Database& db) : m_transactions(db), m_db(db) {}

std::optional<EntryError> AccountTransactionEntry::check(AccountTransactionForm& f)
{
    // The first failing check returns, but steps already done stay: a refused amount still leaves
    // the dates normalised and an empty currency set to "EUR".
    if (!checkDate(f.registrationDate))
        return error("tope(1)", "Data REGISTRAZIONE operazione non valida (Doppio click per calendario)");
    if (!checkDate(f.valueDate))
        return error("tope(2)", "Data VALUTA operazione non valida (Doppio click per calendario)");
    if (f.currency.isEmpty())
        f.currency = QStringLiteral("EUR");
    // The test is on the optional, not on its value, so "0" passes as an amount.
    if (!AmountFormat::parse(f.amount))
        return error("tope(4)", "Importo operazione non valido");
    // The sign must be exactly "+" or "-"; an empty sign or " +" is refused.
    if (f.sign != QLatin1String("+") && f.sign != QLatin1String("-"))
        return error("tope(5)", "Segno operazione non valido (indicare + oppure -)");
    if (blank(f.kindCode))
        return error("cmb(3)", "Codice indagine (tipo movimento) non valido");
    if (blank(f.description))
        return error("tope(10)", "Descrizione operazione non valida");
    // Blank is tested first so an empty code gets its own message before the fiscal code check
    // runs.
    if (blank(f.executorFiscalCode))
        return error("tope(7)", "Codice fiscale Esecutore non valido");
    if (FiscalCodeCheck::check(f.executorFiscalCode) != 0)
        return error("tope(7)", "Codice Fiscale Esecutore errato");
    // Reformatted only once every check passes, so "1234,5" becomes "1.234,50" while a refused
    // form keeps the amount as typed.
    f.amount = AmountFormat::reformat(f.amount);
    return std::nullopt;
}

void AccountTransactionEntry::apply(const AccountTransactionForm& f, AccountTransaction& t)
{
    // Every apply sets this code to "1", overwriting whatever a stored row held.
    t.extraAccountCode = QStringLiteral("1");
    t.bookingDate = conv::toDate(f.registrationDate);
    t.valueDate = conv::toDate(f.valueDate);
    // The default is repeated so that applying an unchecked form still stores "EUR".
    t.currency = f.currency.isEmpty() ? QStringLiteral("EUR") : f.currency;
    // Unparsable text stores no amount, which toForm shows again as an empty field.
    t.amount = AmountFormat::parse(f.amount);
    t.sign = f.sign;
    t.kind = f.kindCode;
    t.executorFiscalCode = f.executorFiscalCode;
    t.executorFirstName = f.executorFirstName;
    t.executorSurname = f.executorSurname;
    t.description = f.description;
}

AccountTransactionForm AccountTransactionEntry::toForm(const AccountTransaction& t)
{
    AccountTransactionForm f;
    f.number = QString::number(t.number);
    f.registrationDate = conv::toText(t.bookingDate);
    f.valueDate = conv::toText(t.valueDate);
    f.currency = t.currency;
    f.amount = t.amount ? AmountFormat::format(*t.amount) : QString();
    f.sign = t.sign;
    f.kindCode = t.kind;
    f.executorFiscalCode = t.executorFiscalCode;
    f.executorFirstName = t.executorFirstName;
    f.executorSurname = t.executorSurname;
    f.description = t.description;
    return f;
}

AccountTransactionEntry::ListQuery AccountTransactionEntry::listQuery(const QString& request,
                                                                      const QString& account) const
{
    const Dialect& d = m_db.dialect();
    const auto as = [&](const char* column, const char* title) {
        return QStringLiteral("B_OPERAZIONI.") + QString::fromLatin1(column) + QStringLiteral(" AS ") +
               d.quoteIdentifier(QString::fromLatin1(title));
    };
    const QStringList columns{as("PROG_OPE", "Num"),
                              as("CODICE_INDAGINE", "Tipo"),
                              as("DATA_REGISTRAZIONE", "Registrazione"),
                              as("DATA_VALUTA", "Valuta"),
                              as("DESCRIZIONE", "Descrizione"),
                              as("SEGNO", "S"),
                              as("IMPORTO", "Importo"),
                              as("DIVISA", "Divisa"),
                              as("COGNOME_ESECUTORE", "Esecutore")};
    // The two values bind the request and account placeholders in that order.
    return {QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                QStringLiteral(" FROM B_OPERAZIONI WHERE CODICE_UNIVOCO=? AND NUMERO_RAPPORTO=? "
                               "ORDER BY B_OPERAZIONI.PROG_OPE"),
            {request, account}};
}

Fetched<std::optional<AccountTransactionForm>>
AccountTransactionEntry::load(const QString& request, const QString& account, int number) const
{
    const auto row = m_transactions.load(request, account, number);
    // The result starts with the row's error and no form; a form is filled only when a row came
    // back.
    Fetched<std::optional<AccountTransactionForm>> result{std::nullopt, row.error};
    if (row.value)
        result.value = toForm(*row.value);
    return result;
}

Fetched<int> AccountTransactionEntry::nextNumber(const AccountKey& account) const
{
    return m_transactions.nextNumber(account);
}

AccountTransactionEntry::Saved AccountTransactionEntry::add(const AccountKey& account,
                                                            const AccountTransactionForm& form)
{
    // The row starts from the account and apply fills the form's columns; the number is left to
    // the repository's add.
    auto row = records::rowOfAccount<AccountTransaction>(account);
    apply(form, row);
    const ProgressiveNumber::Result added = m_transactions.add(row);
    // Every status but Added gives number 0 with an error, falling back to a generic message when
    // a failed add carries none.
    switch (added.status) {
    case ProgressiveNumber::Status::Added:
        return {added.number, std::nullopt};
    case ProgressiveNumber::Status::RequestMissing:
        return {0, DbError{QString(), QStringLiteral("la richiesta non è più nell'archivio")}};
    case ProgressiveNumber::Status::Failed:
        break;
    }
    return {0, added.error ? added.error : DbError{QString(), QStringLiteral("scrittura non riuscita")}};
}

AccountTransactionEntry::Saved AccountTransactionEntry::update(const AccountKey& account, int number,
                                                               const AccountTransactionForm& form)
{
    const auto stored = m_transactions.load(account.subject.request, account.number, number);
    // A failed read stops before anything is written.
    if (stored.error)
        return {0, stored.error};
    // The stored row keeps the subject it was saved under.
    AccountTransaction row =
        stored.value ? *stored.value : records::rowOfAccount<AccountTransaction>(account);
    // The number is set after the fallback row is chosen, so a row stored again keeps the number
    // being edited.
    row.number = number;
    apply(form, row);
    // The reported number is the one asked for even when the upsert fails.
    return {number, m_transactions.upsert(row)};
}

std::optional<DbError> AccountTransactionEntry::remove(const QString& request, const QString& account,
                                                       int number)
{
    return m_transactions.remove(request, account, number);
}

} // namespace vespo
