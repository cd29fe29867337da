#pragma once

#include <optional>

#include <QList>

#include "AnswerRows.h"
#include "AnswerSubject.h"
#include "Fetched.h"

namespace vespo {

// Reads and writes the subjects of an answer (B_SOGGETTI).
class AnswerSubjectRepository
{
  public:
    explicit AnswerSubjectRepository(Database& db);

    Fetched<std::optional<AnswerSubject>> load(const SubjectKey& key) const;
    // The subjects of a request, by fiscal code and VAT number.
    Fetched<QList<AnswerSubject>> list(const QString& request) const;
    // Changes the subject stored under its key, or adds it. A subject saved with a
    // changed fiscal code is a new subject beside the old one.
    std::optional<DbError> upsert(const AnswerSubject& subject);
    // Removes the subject alone: its accounts, transactions, links and off-account
    // transactions stay in their tables.
    std::optional<DbError> remove(const SubjectKey& key);

  private:
    AnswerRows m_rows;
};

} // namespace vespo
