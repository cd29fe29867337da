/*
 * Drives the off-account transactions tab. listQuery feeds the list, check validates and
 * normalises the typed form, and load and formOf bring a stored row back into the fields. save
 * writes the row and the request header in one transaction; it takes a form that has passed check
 * and converts it without checks of its own. Rows go through the repository, and kind descriptions
 * come through the code lookup, both over the database given to the constructor.
 */
#include "OffAccountEntry.h"

#include <tuple>

#include "AmountFormat.h"
#include "Conversions.h"
#include "DateCheck.h"
#include "FiscalCodeCheck.h"

namespace vespo {

namespace {

bool blank(const QString& text)
{
    return text.trimmed().isEmpty();
}

} // namespace

OffAccountEntry::OffAccountEntry(Database& db) : m_db(db), m_transactions(db), m_lookup(db) {}

// Each column comes out as B_OEXTRA.<column> AS the quoted title, and the rows are filtered by the
// one request value and ordered by number.
QString OffAccountEntry::listQuery(const Dialect& dialect)
{
    // The titles quoted, so that every engine keeps their case.
    static const std::pair<const char*, const char*> columns[] = {
        {"PROG_OPX", "Num"},       {"CODICE_INDAGINE", "Tipo"},    {"DATA_REGISTRAZIONE", "Registrazione"},
        {"DATA_VALUTA", "Valuta"}, {"DESCRIZIONE", "Descrizione"}, {"SEGNO", "S"},
        {"IMPORTO", "Importo"},    {"DIVISA", "Divisa"},           {"COGNOME_ESECUTORE", "Esecutore"},
    };
    QStringList select;
    for (const auto& [column, title] : columns)
        select << QStringLiteral("B_OEXTRA.") + QString::fromLatin1(column) + QStringLiteral(" AS ") +
                      dialect.quoteIdentifier(QString::fromLatin1(title));
    return QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) +
           QStringLiteral(" FROM B_OEXTRA WHERE CODICE_UNIVOCO=? ORDER BY B_OEXTRA.PROG_OPX");
}

QVariantList OffAccountEntry::listParams(const QString& request)
{
    return {request};
}

std::optional<EntryError> OffAccountEntry::check(OffAccountForm& form)
{
    // Every failure names a field of a tab without sub-tabs, so subTab is -1.
    const auto fail = [](const char* field, const QString& message) {
        return EntryError{QString::fromLatin1(field), message, -1};
    };
    if (blank(form.currency))
        form.currency = QStringLiteral("EUR");
    // The dates may stay empty, but what is typed must be a date: the database then
    // never holds a garbage date nor keeps an old one.
    for (auto [field, text, message] :
         {std::tuple{
              "topx(1)", &form.registrationDate,
              QStringLiteral("Data REGISTRAZIONE operazione non valida (Doppio click per calendario)")},
          std::tuple{"topx(2)", &form.valueDate,
                     QStringLiteral("Data VALUTA operazione non valida (Doppio click per calendario)")}}) {
        // An Empty outcome carries empty text, so an empty date stays empty; a valid one replaces
        // the text, so "010220" becomes "01/02/2020".
        const DateCheck::Outcome outcome = DateCheck::check(*text);
        if (outcome.result == DateCheck::Result::Invalid)
            return fail(field, message);
        *text = outcome.date;
    }
    if (blank(form.amount) || !AmountFormat::parse(form.amount))
        return fail("topx(4)", QStringLiteral("Importo operazione non valido"));
    // Compared exactly: " +" or "=" fail.
    if (form.sign != QStringLiteral("+") && form.sign != QStringLiteral("-"))
        return fail("topx(5)", QStringLiteral("Segno operazione non valido (indicare + oppure -)"));
    if (blank(form.kindCode))
        return fail("cmb(6)", QStringLiteral("Codice indagine (tipo movimento) non valido"));
    if (blank(form.description))
        return fail("topx(7)", QStringLiteral("Descrizione operazione non valida"));
    if (blank(form.executorFiscalCode))
        return fail("topx(8)", QStringLiteral("Codice fiscale Esecutore non valido"));
    // The executor's fiscal code is always checked as a natural person's, so an 11-digit number
    // fails here.
    if (FiscalCodeCheck::check(form.executorFiscalCode) != 0)
        return fail("topx(8)", QStringLiteral("Codice Fiscale errato"));
    // The amount is reformatted only after every check passes, so a failed check leaves it as
    // typed.
    form.amount = AmountFormat::reformat(form.amount);
    return std::nullopt;
}

Fetched<std::optional<OffAccountTransaction>> OffAccountEntry::load(const SubjectKey& current,
                                                                    int number) const
{
    // The current subject's rows are searched first, and the request-wide read is used only when
    // none of them has the number. For example, number 3 held by subjects A and B loads A's row
    // when A is current.
    const auto own = m_transactions.list(current);
    if (!own.ok())
        return {std::nullopt, own.error};
    for (const OffAccountTransaction& t : own.value)
        if (t.number == number)
            return {t, std::nullopt};
    return m_transactions.load(current.request, number);
}

OffAccountForm OffAccountEntry::formOf(const OffAccountTransaction& t) const
{
    OffAccountForm form;
    form.number = QString::number(t.number);
    form.registrationDate = conv::toText(t.bookingDate);
    form.valueDate = conv::toText(t.valueDate);
    form.currency = t.currency;
    form.amount = t.amount ? AmountFormat::format(*t.amount) : QString();
    form.sign = t.sign;
    form.kindCode = t.kind;
    // Empty when the code is empty or not in T_INDAGINI.
    form.kindText = m_lookup.description(CodeLookup::Table::Indagini, t.kind);
    form.description = t.description;
    form.executorFiscalCode = t.executorFiscalCode;
    form.executorFirstName = t.executorFirstName;
    form.executorSurname = t.executorSurname;
    return form;
}

Fetched<int> OffAccountEntry::nextNumber(const SubjectKey& subject) const
{
    return m_transactions.nextNumber(subject);
}

OffAccountEntry::Saved OffAccountEntry::save(const SubjectKey& owner, const OffAccountForm& form, bool adding,
                                             const AnswerHeader& header)
{
    OffAccountTransaction t;
    t.request = owner.request;
    t.fiscalCode = owner.fiscalCode;
    t.vatNumber = owner.vatNumber;
    // Non-numeric text gives 0; when adding, the number is replaced by the one add assigns.
    t.number = form.number.trimmed().toInt();
    t.bookingDate = conv::toDate(form.registrationDate); // empty: the zero date
    t.valueDate = conv::toDate(form.valueDate);
    // Defaulted again, so a form that did not pass through check still stores EUR.
    t.currency = blank(form.currency) ? QStringLiteral("EUR") : form.currency;
    t.amount = AmountFormat::parse(form.amount);
    t.sign = form.sign;
    t.kind = form.kindCode;
    t.description = form.description;
    t.executorFiscalCode = form.executorFiscalCode;
    t.executorFirstName = form.executorFirstName;
    t.executorSurname = form.executorSurname;

    Transaction transaction(m_db, Transaction::Kind::Writing);
    if (transaction.error())
        return {0, transaction.error()};
    if (adding) {
        const ProgressiveNumber::Result added = m_transactions.add(t);
        // A vanished request row is reported as an error before anything is committed.
        if (added.status == ProgressiveNumber::Status::RequestMissing)
            return {0, DbError{QString(), QStringLiteral("l'indagine non è più presente nell'archivio")}};
        if (added.error)
            return {0, added.error};
        t.number = added.number;
    } else if (auto error = m_transactions.upsert(t)) {
        return {0, error};
    }
    if (auto error = writeAnswerHeader(m_db, owner.request, header, HeaderColumns::DateNumberOffAccount))
        return {0, error};
    if (auto error = transaction.commit())
        return {0, error};
    // The number returned is the one add assigned when adding, and the form's number otherwise.
    return {t.number, std::nullopt};
}

std::optional<DbError> OffAccountEntry::remove(const SubjectKey& owner, int number)
{
    // Delegates directly: no transaction is opened and no header is written here.
    return m_transactions.remove(owner, number);
}

} // namespace vespo
