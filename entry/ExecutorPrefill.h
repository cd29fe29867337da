#pragma once

#include <optional>

#include <QString>

namespace vespo {

// The executor of a transaction taken from the current subject when the
// registration date is left: only when all three executor fields are empty and
// the subject is a natural person ("PF").
class ExecutorPrefill
{
  public:
    struct Person
    {
        QString fiscalCode;
        QString firstName;
        QString surname;

        bool operator==(const Person&) const = default;
    };

    // The executor to write, or nothing when the fields stay as they are.
    static std::optional<Person> apply(const Person& executor, const Person& subject,
                                       const QString& subjectType);
};

} // namespace vespo
