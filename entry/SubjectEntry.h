#pragma once

#include <optional>

#include "AnswerHeader.h"
#include "AnswerSubject.h"
#include "EntryError.h"
#include "Fetched.h"
#include "SubjectForm.h"

namespace vespo {

class Database;

// The subjects of an answer as the subjects tab edits them: the checks of a
// typed subject, its save together with the response header, and the delete
// that can take the rows hanging on the subject with it.
class SubjectEntry
{
  public:
    // The rows of the other answer tables that belong to a subject.
    struct Dependents
    {
        int accounts = 0;
        int transactions = 0;
        int links = 0;
        int offAccount = 0;

        int total() const { return accounts + transactions + links + offAccount; }
        bool operator==(const Dependents&) const = default;
    };

    explicit SubjectEntry(Database& db) : m_db(db) {}

    // The checks in their order; the first failure is returned. On the way the CAB
    // left blank becomes "00000" and a natural person's valid birth date takes its
    // "dd/mm/yyyy" form, so the form holds what is saved.
    static std::optional<EntryError> check(SubjectForm& form);

    // The record a checked form stores for the request; the birth date is the zero
    // date when empty.
    static AnswerSubject record(const QString& request, const SubjectForm& form);
    // The fields a stored subject shows (a zero or missing birth date shows empty).
    static SubjectForm form(const AnswerSubject& subject);

    // The list of LVRsog; its one parameter is the request.
    static QString listQuery();

    Fetched<std::optional<AnswerSubject>> load(const SubjectKey& key) const;

    // Writes the subject (changed under its key, or added) and the request row's
    // header columns in one transaction: a refusal keeps nothing. *requestFound is
    // false when the request row is not there (the subject is saved all the same).
    std::optional<DbError> save(const QString& request, const SubjectForm& form, const AnswerHeader& header,
                                bool* requestFound = nullptr);

    Fetched<Dependents> dependents(const SubjectKey& key) const;
    // Removes the subject and, when asked, its accounts, transactions, links and
    // off-account transactions, in one transaction.
    std::optional<DbError> remove(const SubjectKey& key, bool withDependents);

  private:
    Database& m_db;
};

} // namespace vespo
