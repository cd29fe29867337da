/*
 * Maps off-account transactions to B_OEXTRA rows through AnswerRows. Reads go by request alone, by
 * subject, or by request and number. Writes go by subject key plus PROG_OPX. New numbers come from
 * ProgressiveNumber::offAccount(), which nextNumber and add hand to AnswerRows to choose the
 * number's group.
 */
#include "OffAccountTransactionRepository.h"

#include "RecordValues.h"

namespace vespo {

namespace {

const QString requestColumn = QStringLiteral("CODICE_UNIVOCO");
const QString numberColumn = QStringLiteral("PROG_OPX");
const QStringList subjectColumns{requestColumn, QStringLiteral("CF"), QStringLiteral("PIVA")};
// Subject columns first, then the number, matching the order of subjectValues(subject) << number
// in remove().
const QStringList keyColumns = subjectColumns + QStringList{numberColumn};

QVariantList subjectValues(const SubjectKey& key)
{
    return {key.request, key.fiscalCode, key.vatNumber};
}

} // namespace

OffAccountTransactionRepository::OffAccountTransactionRepository(Database& db)
    : m_rows(db, OffAccountTransaction::table(), records::columnsOf<OffAccountTransaction>())
{
}

Fetched<std::optional<OffAccountTransaction>> OffAccountTransactionRepository::load(const QString& request,
                                                                                    int number) const
{
    // Matches on request and number only, not on the subject; when several rows match, only the
    // first is returned.
    return records::firstOf<OffAccountTransaction>(
        m_rows.select({requestColumn, numberColumn}, {request, number}));
}

Fetched<QList<OffAccountTransaction>> OffAccountTransactionRepository::list(const QString& request) const
{
    return records::recordsOf<OffAccountTransaction>(
        m_rows.select({requestColumn}, {request}, {numberColumn}));
}

Fetched<QList<OffAccountTransaction>> OffAccountTransactionRepository::list(const SubjectKey& subject) const
{
    return records::recordsOf<OffAccountTransaction>(
        m_rows.select(subjectColumns, subjectValues(subject), {numberColumn}));
}

std::optional<DbError> OffAccountTransactionRepository::upsert(const OffAccountTransaction& transaction)
{
    return m_rows.upsert(keyColumns, records::valuesOf(transaction));
}

std::optional<DbError> OffAccountTransactionRepository::remove(const SubjectKey& subject, int number)
{
    // The number is appended as the fourth value, lining up with PROG_OPX in keyColumns.
    return m_rows.remove(keyColumns, subjectValues(subject) << number);
}

Fetched<int> OffAccountTransactionRepository::nextNumber(const SubjectKey& subject) const
{
    // An empty row that carries only the subject's key. AnswerRows reads just the numbering's
    // group columns from it, so the zero number and empty fields do not count.
    OffAccountTransaction row;
    row.request = subject.request;
    row.fiscalCode = subject.fiscalCode;
    row.vatNumber = subject.vatNumber;
    return m_rows.nextNumber(ProgressiveNumber::offAccount(), records::valuesOf(row));
}

ProgressiveNumber::Result OffAccountTransactionRepository::add(const OffAccountTransaction& transaction)
{
    // The transaction's own number is ignored; the result carries the number it was stored with.
    return m_rows.add(ProgressiveNumber::offAccount(), records::valuesOf(transaction));
}

} // namespace vespo
