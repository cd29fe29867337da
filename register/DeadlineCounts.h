#pragma once

#include <optional>

#include <QDate>

#include "Database.h"

namespace vespo {

// How many requests still to answer are overdue and how many fall due within
// ResponseDeadline::soonDays, as of a day.
struct DeadlineCounts
{
    int overdue = 0;
    int dueSoon = 0;

    static std::optional<DbError> count(const Database& db, const QDate& today, DeadlineCounts* counts);
};

} // namespace vespo
