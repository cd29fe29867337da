/*
 * Backs the links tab of an account: it checks a typed link form, turns a stored link into field
 * texts with the descriptions of its codes, and writes or deletes link rows through the link
 * repository. A save builds the whole row from the account key and the checked form. It then
 * either upserts the row under the number the form carries or adds it with the account's next
 * number. The list query is built apart from its values, by the caller's SQL dialect, and
 * listParams binds the four key values in the order of its WHERE clause.
 */
#include "AccountLinkEntry.h"

#include "Conversions.h"
#include "DateCheck.h"
#include "FiscalCodeCheck.h"

namespace vespo {

namespace {

// Whitespace-only text counts as blank, so "  " fails a required field just as an empty one does.
bool blank(const QString& text)
{
    return text.trimmed().isEmpty();
}

// Runs the date check on a field: the field takes the normalised date unless the
// date is invalid.
DateCheck::Result checkDate(QString& field)
{
    // Only an Invalid result leaves the field as typed; any other result overwrites it with
    // DateCheck's date before the caller tests the result.
    const DateCheck::Outcome outcome = DateCheck::check(field);
    if (outcome.result != DateCheck::Result::Invalid)
        field = outcome.date;
    return outcome.result;
}

// The error save returns when an add reports the request missing; its first part is left empty.
DbError requestMissing()
{
    return {QString(), QStringLiteral("l'indagine non è più presente nell'archivio")};
}

} // namespace

AccountLinkEntry::AccountLinkEntry(Database& db) : m_links(db), m_lookup(db) {}

QString AccountLinkEntry::listQuery(const Dialect& dialect)
{
    // The titles quoted, so that every engine keeps their case.
    static const std::pair<const char*, const char*> columns[] = {
        {"PROG_COL", "Num"},       {"TIPO_COLLEGAMENTO", "TC"},
        {"DATA_INIZIO", "Inizio"}, {"DATA_FINE", "Fine"},
        {"TIPOPF", "TP"},          {"DENOMINAZIONEPNF", "Denominazione"},
        {"COGNOME", "Cognome"},
    };
    // Each column is prefixed with the table and aliased to its title, so {"PROG_COL", "Num"}
    // becomes B_COLLEGAMENTI.PROG_COL AS followed by the dialect's quoted Num.
    QStringList select;
    for (const auto& [column, title] : columns)
        select << QStringLiteral("B_COLLEGAMENTI.") + QString::fromLatin1(column) + QStringLiteral(" AS ") +
                      dialect.quoteIdentifier(QString::fromLatin1(title));
    return QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) +
           QStringLiteral(
               " FROM B_COLLEGAMENTI WHERE CODICE_UNIVOCO=? AND CF=? AND PIVA=? AND NUMERO_RAPPORTO=?"
               " ORDER BY B_COLLEGAMENTI.PROG_COL");
}

QVariantList AccountLinkEntry::listParams(const AccountKey& account)
{
    // The order must match the placeholders of listQuery: request, fiscal code, VAT number,
    // account number.
    return {account.subject.request, account.subject.fiscalCode, account.subject.vatNumber, account.number};
}

std::optional<EntryError> AccountLinkEntry::check(AccountLinkForm& form)
{
    const auto fail = [](const char* field, const QString& message) {
        return EntryError{QString::fromLatin1(field), message, -1};
    };
    // The first failing check returns, so later fields are not checked or normalised: a blank kind
    // returns before the start date is touched.
    if (blank(form.kindText))
        return fail("cmb(5)", QStringLiteral("Indicare il tipo di collegamento"));
    if (checkDate(form.start) != DateCheck::Result::Valid)
        return fail("tcol(2)",
                    QStringLiteral("Data inizio colllegamento non valida (Doppio click per calendario)"));
    // The start date must be Valid, but the end date is refused only when Invalid, so an end date
    // DateCheck neither accepts nor rejects is kept.
    if (checkDate(form.end) == DateCheck::Result::Invalid)
        return fail("tcol(3)",
                    QStringLiteral("Data fine colllegamento non valida (Doppio click per calendario)"));
    if (blank(form.personKind))
        return fail("cmb(4)", QStringLiteral("Tipo persona non valido"));
    // Only the exact text "PF" takes the natural-person checks; any other non-blank kind, "pf"
    // included, is checked as a legal person.
    if (form.personKind == QStringLiteral("PF")) {
        if (blank(form.fiscalCode))
            return fail("tcol(4)", QStringLiteral("Codice Fiscale non indicato"));
        // Any non-zero result of the fiscal code check is a refusal.
        if (FiscalCodeCheck::check(form.fiscalCode) != 0)
            return fail("tcol(4)", QStringLiteral("Codice Fiscale errato"));
        if (blank(form.surname))
            return fail("tcol(8)", QStringLiteral("Indicare il Cognome/Nome della Persona Fisica"));
        return std::nullopt;
    }
    // Any other type is a legal person.
    if (blank(form.vatNumber))
        return fail("tcol(5)", QStringLiteral("Partita IVA non indicata"));
    if (blank(form.companyName))
        return fail("tcol(6)", QStringLiteral("Indicare la Denominazione della Persona Giuridica"));
    return std::nullopt;
}

Fetched<std::optional<AccountLink>> AccountLinkEntry::load(const AccountKey& account, int number) const
{
    // By the whole key, so that two subjects holding the same account number never
    // see each other's links.
    Fetched<std::optional<AccountLink>> result;
    // The whole account's list is read and scanned for the number; a failed list gives its error
    // and no link, and a number not found gives no link and no error.
    const auto links = m_links.list(account);
    result.error = links.error;
    for (const AccountLink& link : links.value)
        if (link.number == number)
            return {link, std::nullopt};
    return result;
}

AccountLinkForm AccountLinkEntry::formOf(const AccountLink& link) const
{
    AccountLinkForm form;
    form.number = QString::number(link.number);
    form.kindCode = link.kind;
    // Both descriptions come from the code lookup, by table, for the stored codes.
    form.kindText = m_lookup.description(CodeLookup::Table::Col, link.kind);
    form.start = conv::toText(link.start);
    form.end = conv::toText(link.end);
    form.personKind = link.personKind;
    form.fiscalCode = link.linkedFiscalCode;
    form.vatNumber = link.linkedVatNumber;
    form.companyName = link.companyName;
    form.firstName = link.firstName;
    form.surname = link.surname;
    form.street = link.address.street;
    form.postcode = link.address.postcode;
    form.municipality = link.address.municipality;
    form.province = link.address.province;
    form.stateCode = link.address.state;
    form.stateText = m_lookup.description(CodeLookup::Table::Stato, link.address.state);
    return form;
}

Fetched<int> AccountLinkEntry::nextNumber(const AccountKey& account) const
{
    return m_links.nextNumber(account);
}

AccountLinkEntry::Saved AccountLinkEntry::save(const AccountKey& account, const AccountLinkForm& form,
                                               bool adding)
{
    AccountLink link;
    link.request = account.subject.request;
    link.fiscalCode = account.subject.fiscalCode;
    link.vatNumber = account.subject.vatNumber;
    link.account = account.number;
    // The number is the trimmed form text; text that is not a number gives 0, and on an add the
    // repository's number replaces it anyway.
    link.number = form.number.trimmed().toInt();
    link.kind = form.kindCode;
    link.start = conv::toDate(form.start);
    link.end = conv::toDate(form.end); // empty: the zero date
    link.personKind = form.personKind;
    link.linkedFiscalCode = form.fiscalCode;
    link.linkedVatNumber = form.vatNumber;
    link.firstName = form.firstName;
    link.surname = form.surname;
    link.companyName = form.companyName;
    link.address.street = form.street;
    link.address.municipality = form.municipality;
    link.address.province = form.province;
    link.address.postcode = form.postcode;
    link.address.state = form.stateCode;

    // A loaded link is upserted under its own number, so " 3" in the form stores and reports 3.
    if (!adding)
        return {link.number, m_links.upsert(link)};
    const ProgressiveNumber::Result added = m_links.add(link);
    // A missing request reports number 0; otherwise the repository's number and error pass through
    // unchanged.
    if (added.status == ProgressiveNumber::Status::RequestMissing)
        return {0, requestMissing()};
    return {added.number, added.error};
}

std::optional<DbError> AccountLinkEntry::remove(const AccountKey& account, int number)
{
    return m_links.remove(account, number);
}

} // namespace vespo
