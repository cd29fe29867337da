/*
 * Maps subject records to and from B_SOGGETTI rows through AnswerRows, which runs the statements,
 * while RecordValues turns records into row values and back in stored column order. Each method
 * builds its key columns and values and returns AnswerRows' result, a read error included,
 * unchanged.
 */
#include "AnswerSubjectRepository.h"

#include "RecordValues.h"

namespace vespo {

namespace {

// Request, fiscal code and VAT number, in the order keyValues gives them: upsert and remove match
// on all three.
const QStringList keyColumns{QStringLiteral("CODICE_UNIVOCO"), QStringLiteral("CF"), QStringLiteral("PIVA")};

QVariantList keyValues(const SubjectKey& key)
{
    return {key.request, key.fiscalCode, key.vatNumber};
}

} // namespace

AnswerSubjectRepository::AnswerSubjectRepository(Database& db)
    : m_rows(db, AnswerSubject::table(), records::columnsOf<AnswerSubject>())
{
}

Fetched<std::optional<AnswerSubject>> AnswerSubjectRepository::load(const SubjectKey& key) const
{
    // firstOf gives an empty optional when no row matches.
    return records::firstOf<AnswerSubject>(m_rows.select(keyColumns, keyValues(key)));
}

Fetched<QList<AnswerSubject>> AnswerSubjectRepository::list(const QString& request) const
{
    // Sorted by CF, then PIVA.
    return records::recordsOf<AnswerSubject>(m_rows.select({QStringLiteral("CODICE_UNIVOCO")}, {request},
                                                           {QStringLiteral("CF"), QStringLiteral("PIVA")}));
}

std::optional<DbError> AnswerSubjectRepository::upsert(const AnswerSubject& subject)
{
    return m_rows.upsert(keyColumns, records::valuesOf(subject));
}

std::optional<DbError> AnswerSubjectRepository::remove(const SubjectKey& key)
{
    return m_rows.remove(keyColumns, keyValues(key));
}

} // namespace vespo
