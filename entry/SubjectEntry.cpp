/*
 * Handles the subject tab. check validates a typed form in the order its fields appear, and record
 * and form convert between the form and the stored subject. save upserts the subject and writes
 * the request header in one transaction. dependents and remove count or delete the rows of the
 * four answer tables keyed by the same request, fiscal code and VAT number, with table names
 * resolved through Schema. Each repository is built on the spot over the shared database.
 */
#include "SubjectEntry.h"

#include "AnswerSubjectRepository.h"
#include "Conversions.h"
#include "Database.h"
#include "DateCheck.h"
#include "FiscalCodeCheck.h"
#include "Schema.h"

namespace vespo {

namespace {

// subTab picks the sub-tab to show, as the calls below use it: 0 for main data, 1 for birth, 2 for
// residence, 3 for seat.
EntryError failure(const char* field, const char* message, int subTab)
{
    return {QString::fromLatin1(field), QString::fromUtf8(message), subTab};
}

// The state code that makes postcode, municipality and province mandatory.
const QString italy = QStringLiteral("ITA");

// The answer tables whose rows hang on a subject, in the order the question counts them.
const char* const dependentTables[] = {"B_RAPPORTI", "B_OPERAZIONI", "B_COLLEGAMENTI", "B_OEXTRA"};

// Starts with a space so it can follow a table name; its three placeholders take keyValues in
// order.
QString subjectCondition()
{
    return QStringLiteral(" WHERE CODICE_UNIVOCO=? AND CF=? AND PIVA=?");
}

QVariantList keyValues(const SubjectKey& key)
{
    return {key.request, key.fiscalCode, key.vatNumber};
}

} // namespace

std::optional<EntryError> SubjectEntry::check(SubjectForm& f)
{
    // Checks stop at the first failure and return it.
    if (f.kind.isEmpty())
        return failure("cmb(1)", "Indicare il Tipo Persona (Fisica - Non Fisica)", 0);
    if (f.fiscalCode.isEmpty() && f.vatNumber.isEmpty())
        return failure("tsog(2)", "Indicare il Codice Fiscale e/o la Partita Iva", 0);
    // Set before the kind branches, so both kinds get "00000", even when a later check fails.
    if (f.branch.trimmed().isEmpty())
        f.branch = QStringLiteral("00000");

    if (f.kind == QLatin1String("PF")) {
        // Only the surname is required; the first name may be empty.
        if (f.surname.isEmpty())
            return failure("tsog(6)", "Indicare il Cognome/Nome della Persona Fisica", 0);
        // For a natural person the fiscal code is mandatory even when a VAT number is given.
        if (f.fiscalCode.isEmpty() || FiscalCodeCheck::check(f.fiscalCode) != 0)
            return failure("tsog(2)", "Codice Fiscale errato", 0);
        const DateCheck::Outcome birth = DateCheck::check(f.birthDate);
        // Empty also fails: a natural person must have a birth date.
        if (birth.result != DateCheck::Result::Valid)
            return failure("tsog(9)", "Data di nascita errata (Doppio click per calendario)", 1);
        f.birthDate = birth.date;
        if (f.birthMunicipality.isEmpty())
            return failure("com(1)", "Indicare il comune di nascita della Persona Fisica", 1);
        if (f.birthState.isEmpty())
            return failure("tsog(11)", "Indicare lo stato di nascita della Persona Fisica", 1);
        if (f.residenceStreet.isEmpty())
            return failure("tsog(12)", "Indicare l'indirizzo di residenza della Persona Fisica", 2);
        if (f.residenceState.isEmpty())
            return failure("tsog(16)", "Indicare lo stato di residenza della Persona Fisica", 2);
        // A foreign residence needs only the street and the state.
        if (f.residenceState == italy) {
            if (f.residencePostcode.isEmpty())
                return failure("tsog(13)", "Indicare il cap di residenza della Persona Fisica", 2);
            if (f.residenceMunicipality.isEmpty())
                return failure("com(2)", "Indicare il comune di residenza della Persona Fisica", 2);
            if (f.residenceProvince.isEmpty())
                return failure("tsog(15)", "Indicare la provincia di residenza della Persona Fisica", 2);
        }
        return std::nullopt;
    }

    // Any other type is a legal person.
    if (f.companyName.isEmpty())
        return failure("tsog(4)", "Indicare la Denominazione della Persona Giuridica", 0);
    // A legal person's fiscal code, if any, gets no check character test, and the seat state
    // decides the seat checks as the residence state does for a natural person.
    if (f.seatStreet.isEmpty())
        return failure("tsog(17)", "Indicare l'indirizzo della sede della persona giuridica", 3);
    if (f.seatState.isEmpty())
        return failure("tsog(21)", "Indicare lo stato della sede della persona giuridica", 3);
    if (f.seatState == italy) {
        if (f.seatPostcode.isEmpty())
            return failure("tsog(18)", "Indicare il cap della sede della persona giuridica", 3);
        if (f.seatMunicipality.isEmpty())
            return failure("com(3)", "Indicare il comune della sede della persona giuridica", 3);
        if (f.seatProvince.isEmpty())
            return failure("tsog(20)", "Indicare la provincia della sede della persona giuridica", 3);
    }
    return std::nullopt;
}

AnswerSubject SubjectEntry::record(const QString& request, const SubjectForm& f)
{
    AnswerSubject s;
    s.request = request;
    s.kind = f.kind;
    s.fiscalCode = f.fiscalCode;
    s.vatNumber = f.vatNumber;
    s.firstName = f.firstName;
    s.surname = f.surname;
    s.companyName = f.companyName;
    // A legal person's birth date is not checked: what is not a date is stored as no date.
    const DateCheck::Outcome birth = DateCheck::check(f.birthDate);
    // A valid date becomes a date and anything else the zero date; "31022020" for a legal person
    // is stored as the zero date.
    s.birthDate = birth.result == DateCheck::Result::Valid ? conv::toDate(birth.date) : conv::zeroDate();
    s.birthMunicipality = f.birthMunicipality;
    s.birthState = f.birthState;
    s.residence = {f.residenceStreet, f.residenceMunicipality, f.residenceProvince, f.residencePostcode,
                   f.residenceState};
    s.seat = {f.seatStreet, f.seatMunicipality, f.seatProvince, f.seatPostcode, f.seatState};
    s.branch = f.branch;
    s.businessBranch = f.businessBranch;
    s.businessSector = f.businessSector;
    return s;
}

SubjectForm SubjectEntry::form(const AnswerSubject& s)
{
    SubjectForm f;
    f.kind = s.kind;
    f.fiscalCode = s.fiscalCode;
    f.vatNumber = s.vatNumber;
    f.companyName = s.companyName;
    f.firstName = s.firstName;
    f.surname = s.surname;
    f.businessBranch = s.businessBranch;
    f.businessSector = s.businessSector;
    // A stored date that is not valid shows as empty text.
    f.birthDate = s.birthDate.isValid() ? conv::toText(s.birthDate) : QString();
    f.birthMunicipality = s.birthMunicipality;
    f.birthState = s.birthState;
    f.residenceStreet = s.residence.street;
    f.residencePostcode = s.residence.postcode;
    f.residenceMunicipality = s.residence.municipality;
    f.residenceProvince = s.residence.province;
    f.residenceState = s.residence.state;
    f.seatStreet = s.seat.street;
    f.seatPostcode = s.seat.postcode;
    f.seatMunicipality = s.seat.municipality;
    f.seatProvince = s.seat.province;
    f.seatState = s.seat.state;
    f.branch = s.branch;
    return f;
}

// There is no ORDER BY, so the rows come in the engine's order.
QString SubjectEntry::listQuery()
{
    return QStringLiteral("SELECT B_SOGGETTI.TIPO as TP,B_SOGGETTI.CF as Codice_Fiscale, B_SOGGETTI.PIVA as "
                          "Partita_Iva, B_SOGGETTI.DENOMINAZIONEPNF as Denominazione, B_SOGGETTI.COGNOME as "
                          "Cognome  FROM B_SOGGETTI  WHERE CODICE_UNIVOCO=?");
}

Fetched<std::optional<AnswerSubject>> SubjectEntry::load(const SubjectKey& key) const
{
    // A repository is built per call; nothing is cached.
    return AnswerSubjectRepository(m_db).load(key);
}

std::optional<DbError> SubjectEntry::save(const QString& request, const SubjectForm& form,
                                          const AnswerHeader& header, bool* requestFound)
{
    // Cleared first, so an early error leaves it false.
    if (requestFound)
        *requestFound = false;
    Transaction transaction(m_db, Transaction::Kind::Writing);
    if (transaction.error())
        return transaction.error();
    if (auto error = AnswerSubjectRepository(m_db).upsert(record(request, form)))
        return error;
    // A missing request row is no error: found is false, yet the commit below still keeps the
    // subject.
    if (auto error = writeAnswerHeader(m_db, request, header, HeaderColumns::DateAndNumber, requestFound))
        return error;
    return transaction.commit();
}

Fetched<SubjectEntry::Dependents> SubjectEntry::dependents(const SubjectKey& key) const
{
    Fetched<Dependents> result;
    // The pointers are in the same order as dependentTables, so index i writes the count of table
    // i.
    int* counts[] = {&result.value.accounts, &result.value.transactions, &result.value.links,
                     &result.value.offAccount};
    for (int i = 0; i < 4; ++i) {
        const QString table = Schema::table(QString::fromLatin1(dependentTables[i])).name;
        Query q =
            m_db.query(QStringLiteral("SELECT COUNT(*) FROM ") + table + subjectCondition(), keyValues(key));
        // The first failing count stops the loop and returns its error with the counts read so
        // far; a query that returns no row counts as 0.
        if (!q.ok()) {
            result.error = q.error();
            return result;
        }
        *counts[i] = q.next() ? q.value(0).toInt() : 0;
    }
    return result;
}

std::optional<DbError> SubjectEntry::remove(const SubjectKey& key, bool withDependents)
{
    Transaction transaction(m_db, Transaction::Kind::Writing);
    if (transaction.error())
        return transaction.error();
    // Dependent rows are deleted first, in the table order, then the subject row; without
    // withDependents only the subject row is deleted and its dependents stay.
    if (withDependents) {
        for (const char* name : dependentTables) {
            const QString table = Schema::table(QString::fromLatin1(name)).name;
            // Any failed delete returns before the commit.
            if (auto error =
                    m_db.exec(QStringLiteral("DELETE FROM ") + table + subjectCondition(), keyValues(key)))
                return error;
        }
    }
    if (auto error = AnswerSubjectRepository(m_db).remove(key))
        return error;
    return transaction.commit();
}

} // namespace vespo
