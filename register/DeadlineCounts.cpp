/*
 * Counts overdue and soon-due requests: it reads the term and received date of every request with
 * no response date and classifies each due date against today through ResponseDeadline.
 */
#include "DeadlineCounts.h"

#include "ResponseDeadline.h"

namespace vespo {

std::optional<DbError> DeadlineCounts::count(const Database& db, const QDate& today, DeadlineCounts* counts)
{
    *counts = {};
    // The counts were zeroed first, so a failed query leaves them at zero.
    Query q = db.query(QStringLiteral("SELECT TERMINE_RISPOSTA, INDAGINE_DATARIC, DATA_RICHIESTA "
                                      "FROM A_DATIGENERALI WHERE ") +
                       db.dialect().isNull(QStringLiteral("DATA_RISPOSTA")));
    if (!q.ok())
        return q.error();
    while (q.next()) {
        const QString term = q.value(0).toString();
        // A request with a blank term has no deadline and is counted in neither total.
        if (term.trimmed().isEmpty())
            continue;
        const QDate received = ResponseDeadline::receivedOn(q.value(1), q.value(2).toString());
        switch (ResponseDeadline::urgency(ResponseDeadline::dueDate(term, received), today)) {
        case ResponseDeadline::Urgency::Overdue:
            ++counts->overdue;
            break;
        case ResponseDeadline::Urgency::DueSoon:
            ++counts->dueSoon;
            break;
        case ResponseDeadline::Urgency::Open:
        case ResponseDeadline::Urgency::None:
            break;
        }
    }
    return std::nullopt;
}

} // namespace vespo
