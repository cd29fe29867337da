/*
 * Returns the subject as the executor only when all three executor fields are empty and the type
 * is exactly "PF"; a field holding just spaces counts as filled.
 */
#include "ExecutorPrefill.h"

namespace vespo {

std::optional<ExecutorPrefill::Person> ExecutorPrefill::apply(const Person& executor, const Person& subject,
                                                              const QString& subjectType)
{
    const bool empty =
        executor.fiscalCode.isEmpty() && executor.firstName.isEmpty() && executor.surname.isEmpty();
    if (!empty || subjectType != QLatin1String("PF"))
        return std::nullopt;
    return subject;
}

} // namespace vespo
