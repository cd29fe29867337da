/*
 * Checks, converts, stores and removes one account of a subject within a request. check validates
 * the typed form in place, filling defaults and normalising dates and amounts, and stops at the
 * first fault with its field tag. toRecord and toForm convert between the form's text and the
 * stored Account, and m_accounts reads and writes the row. save writes the account with the answer
 * header, and remove deletes the account with what dependents counts, each inside one writing
 * transaction.
 */
#include "AccountEntry.h"

#include "AmountFormat.h"
#include "Conversions.h"
#include "Database.h"
#include "DateCheck.h"

namespace vespo {

namespace {

// The currency filled in wherever one is left empty, both in check and in toRecord.
const QString euro = QStringLiteral("EUR");

// Only spaces count as blank here; currency and branch are tested with isEmpty instead, so a
// currency of spaces is kept as typed.
bool blank(const QString& text)
{
    return text.trimmed().isEmpty();
}

// Exactly "+" or "-", with no spaces around; an empty sign fails.
bool isSign(const QString& text)
{
    return text == QLatin1String("+") || text == QLatin1String("-");
}

// A date check: true when the result is acceptable (valid, or also empty when
// optional); the field takes the normalised date unless it is invalid.
bool checkDate(QString& field, bool required)
{
    const DateCheck::Outcome outcome = DateCheck::check(field);
    if (outcome.result == DateCheck::Result::Invalid)
        return false;
    field = outcome.date;
    // A required date passes only when Valid; an optional one passes whenever the outcome is not
    // Invalid, which takes in an empty field.
    return !required || outcome.result == DateCheck::Result::Valid;
}

EntryError error(const char* field, const char* message)
{
    return {QString::fromLatin1(field), QString::fromUtf8(message)};
}

QString amountText(const std::optional<double>& amount)
{
    return amount ? AmountFormat::format(*amount) : QString();
}

// Returns 0 both when no row comes back and when the query fails; callers tell the two apart by
// error, which this only sets and never clears, so one failure stays visible across several calls.
int countOf(Database& db, const QString& sql, const QVariantList& params, std::optional<DbError>& error)
{
    Query q = db.query(sql, params);
    if (!q.ok()) {
        error = q.error();
        return 0;
    }
    return q.next() ? q.value(0).toInt() : 0;
}

} // namespace

AccountEntry::AccountEntry(Database& db) : m_db(db), m_accounts(db) {}

std::optional<EntryError> AccountEntry::check(AccountForm& f)
{
    // Checks follow the form's order and return at the first failure; defaults filled in before
    // that failure stay in the form.
    if (blank(f.number))
        return error("trap(1)", "Indicare il Numero del  Rapporto");
    if (blank(f.typeCode))
        return error("trap(2)", "Indicare il Tipo Rapporto");
    if (f.currency.isEmpty())
        f.currency = euro;
    if (!checkDate(f.opened, true))
        return error("trap(5)", "Data ACCENSIONE rapporto non valida (Doppio click per calendario)");
    if (!checkDate(f.closed, false))
        return error("trap(6)", "Data ESTINZIONE rapporto non valida (Doppio click per calendario)");
    if (!checkDate(f.changed, false))
        return error("trap(7)", "Data VARIAZIONE rapporto non valida (Doppio click per calendario)");
    if (!f.changed.isEmpty() && blank(f.changeDescription))
        return error("trap(8)", "Indicare la descrizione della variazione del rapporto");
    if (f.branch.isEmpty())
        f.branch = QStringLiteral("00000");
    if (!checkDate(f.openingDate, true))
        return error("trap(9)", "Data contabile SALDO INIZIALE non valida (Doppio click per calendario)");
    if (f.openingCurrency.isEmpty())
        f.openingCurrency = euro;
    // Amounts are only parsed here; they are rewritten at the end, after every check has passed,
    // so a rejected form keeps the amounts as typed.
    if (!AmountFormat::parse(f.openingAmount))
        return error("trap(11)", "Importo SALDO INIZIALE non valido");
    if (!isSign(f.openingSign))
        return error("trap(12)", "Segno SALDO INIZIALE non valido (indicare + oppure -)");
    if (!checkDate(f.closingDate, true))
        return error("trap(13)", "Data contabile SALDO FINALE non valida (Doppio click per calendario)");
    if (f.closingCurrency.isEmpty())
        f.closingCurrency = euro;
    if (!AmountFormat::parse(f.closingAmount))
        return error("trap(15)", "Importo SALDO FINALE non valido");
    if (!isSign(f.closingSign))
        return error("trap(16)", "Segno SALDO FINALE non valido (indicare + oppure -)");
    f.openingAmount = AmountFormat::reformat(f.openingAmount);
    f.closingAmount = AmountFormat::reformat(f.closingAmount);
    return std::nullopt;
}

Account AccountEntry::toRecord(const SubjectKey& subject, const AccountForm& f)
{
    // Repeats check's default, so a form that never went through check still stores EUR.
    const auto orEuro = [](const QString& code) { return code.isEmpty() ? euro : code; };
    Account a;
    a.request = subject.request;
    a.fiscalCode = subject.fiscalCode;
    a.vatNumber = subject.vatNumber;
    a.number = f.number;
    a.kind = f.typeCode;
    a.currency = orEuro(f.currency);
    a.branch = f.branch;
    // An empty date is stored as the zero date.
    a.opened = conv::toDate(f.opened);
    a.closed = conv::toDate(f.closed);
    a.changed = conv::toDate(f.changed);
    a.changeDescription = f.changeDescription;
    a.opening = {conv::toDate(f.openingDate), orEuro(f.openingCurrency), AmountFormat::parse(f.openingAmount),
                 f.openingSign};
    a.closing = {conv::toDate(f.closingDate), orEuro(f.closingCurrency), AmountFormat::parse(f.closingAmount),
                 f.closingSign};
    // An empty or unparsable further amount is stored as 0, while the opening and closing amounts
    // keep the parse result as it comes.
    a.furtherAmount = AmountFormat::parse(f.furtherAmount).value_or(0.0);
    a.furtherSign = f.furtherSign;
    a.nature = f.description;
    return a;
}

AccountForm AccountEntry::toForm(const Account& a)
{
    AccountForm f;
    f.number = a.number;
    f.typeCode = a.kind;
    f.currency = a.currency;
    f.branch = a.branch;
    f.opened = conv::toText(a.opened);
    f.closed = conv::toText(a.closed);
    f.changed = conv::toText(a.changed);
    f.changeDescription = a.changeDescription;
    f.openingDate = conv::toText(a.opening.bookingDate);
    f.openingCurrency = a.opening.currency;
    f.openingAmount = amountText(a.opening.amount);
    f.openingSign = a.opening.sign;
    f.closingDate = conv::toText(a.closing.bookingDate);
    f.closingCurrency = a.closing.currency;
    f.closingAmount = amountText(a.closing.amount);
    f.closingSign = a.closing.sign;
    f.furtherAmount = amountText(a.furtherAmount);
    f.furtherSign = a.furtherSign;
    f.description = a.nature;
    return f;
}

AccountEntry::ListQuery AccountEntry::listQuery(const SubjectKey& subject) const
{
    const Dialect& d = m_db.dialect();
    // The aliases are the list's headings, quoted through the dialect; the three parameters select
    // one subject of one request.
    return {
        QStringLiteral("SELECT B_RAPPORTI.NUMERO_RAPPORTO AS ") +
            d.quoteIdentifier(QStringLiteral("Numero")) + QStringLiteral(", B_RAPPORTI.TIPO_RAPPORTO AS ") +
            d.quoteIdentifier(QStringLiteral("Tipo")) + QStringLiteral(", B_RAPPORTI.DATA_ACCENSIONE AS ") +
            d.quoteIdentifier(QStringLiteral("Accensione")) + QStringLiteral(", B_RAPPORTI.SI_IMPORTO AS ") +
            d.quoteIdentifier(QStringLiteral("Saldo_Iniziale")) +
            QStringLiteral(", B_RAPPORTI.SF_IMPORTO AS ") +
            d.quoteIdentifier(QStringLiteral("Saldo_Finale")) +
            QStringLiteral(" FROM B_RAPPORTI WHERE CODICE_UNIVOCO=? AND CF=? AND PIVA=?"),
        {subject.request, subject.fiscalCode, subject.vatNumber}};
}

Fetched<std::optional<AccountForm>> AccountEntry::load(const AccountKey& key) const
{
    // A missing row gives an empty value and no error; the lookup's error is passed on whether or
    // not a row came back.
    const auto row = m_accounts.load(key);
    Fetched<std::optional<AccountForm>> result{std::nullopt, row.error};
    if (row.value)
        result.value = toForm(*row.value);
    return result;
}

std::optional<DbError> AccountEntry::save(const SubjectKey& subject, const AccountForm& form,
                                          const AnswerHeader& header)
{
    // The account and the answer header are written in the same transaction: a failure in either
    // returns before the commit.
    Transaction transaction(m_db, Transaction::Kind::Writing);
    if (transaction.error())
        return transaction.error();
    if (auto error = m_accounts.upsert(toRecord(subject, form)))
        return error;
    if (auto error = writeAnswerHeader(m_db, subject.request, header, HeaderColumns::DateNumberAccounts))
        return error;
    return transaction.commit();
}

Fetched<AccountEntry::Dependents> AccountEntry::dependents(const AccountKey& key) const
{
    Fetched<Dependents> result;
    const SubjectKey& s = key.subject;
    // Transactions are keyed by request and account number only, so when another holder (a
    // different CF or PIVA) has the same number they are shared; they are then not counted and
    // stay 0. For example, two holders of account 123 give otherHolders 1 and transactions 0.
    const int otherHolders =
        countOf(m_db,
                QStringLiteral("SELECT COUNT(*) FROM B_RAPPORTI WHERE CODICE_UNIVOCO=? AND "
                               "NUMERO_RAPPORTO=? AND NOT (CF=? AND PIVA=?)"),
                {s.request, key.number, s.fiscalCode, s.vatNumber}, result.error);
    if (otherHolders == 0 && !result.error)
        result.value.transactions = countOf(
            m_db,
            QStringLiteral("SELECT COUNT(*) FROM B_OPERAZIONI WHERE CODICE_UNIVOCO=? AND NUMERO_RAPPORTO=?"),
            {s.request, key.number}, result.error);
    // Links belong to this holder alone, and are counted only while no earlier count has failed.
    if (!result.error)
        result.value.links =
            countOf(m_db,
                    QStringLiteral("SELECT COUNT(*) FROM B_COLLEGAMENTI WHERE CODICE_UNIVOCO=? "
                                   "AND CF=? AND PIVA=? AND NUMERO_RAPPORTO=?"),
                    {s.request, s.fiscalCode, s.vatNumber, key.number}, result.error);
    return result;
}

std::optional<DbError> AccountEntry::remove(const AccountKey& key, bool withDependents)
{
    Transaction transaction(m_db, Transaction::Kind::Writing);
    if (transaction.error())
        return transaction.error();
    if (withDependents) {
        // Counted again inside the transaction: what goes is what hangs on the account now.
        const auto hanging = dependents(key);
        if (hanging.error)
            return hanging.error;
        const SubjectKey& s = key.subject;
        // Transactions go only when counted above zero, which also keeps them when another holder
        // shares the account; this holder's links are deleted without a test, as a delete of no
        // rows does no harm.
        if (hanging.value.transactions > 0)
            if (auto error = m_db.exec(
                    QStringLiteral("DELETE FROM B_OPERAZIONI WHERE CODICE_UNIVOCO=? AND NUMERO_RAPPORTO=?"),
                    {s.request, key.number}))
                return error;
        if (auto error =
                m_db.exec(QStringLiteral("DELETE FROM B_COLLEGAMENTI WHERE CODICE_UNIVOCO=? AND CF=? "
                                         "AND PIVA=? AND NUMERO_RAPPORTO=?"),
                          {s.request, s.fiscalCode, s.vatNumber, key.number}))
            return error;
    }
    // The account row goes last, after its dependents; without withDependents only the row itself
    // is deleted.
    if (auto error = m_accounts.remove(key))
        return error;
    return transaction.commit();
}

} // namespace vespo
