#pragma once

#include <functional>

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "Database.h"
#include "ReportTable.h"
#include "SessionState.h"

namespace vespo {

// The query behind each request list: its columns (aliases are the titles), the
// state's filter, the optional operator filter, the order and the row limit.
class RequestListQuery
{
  public:
    struct Statement
    {
        QString sql;
        QVariantList params;
    };

    struct Result
    {
        QStringList titles;
        QList<QStringList> rows; // values as the lists show them (ReportTable)
    };

    static Statement build(const Dialect& dialect, const SessionState& state);
    // The condition on A_DATIGENERALI of the state and the operator filter, without the row limit.
    static Statement filter(const Dialect& dialect, const SessionState& state);
    // The rows of the list without its row limit.
    static Statement count(const Dialect& dialect, const SessionState& state);
    // total: the rows without the limit, or -1 when not counted.
    static QString title(const SessionState& state, int rowCount, int total = -1);

    // The columns worked out from others as of today: the to-answer list's
    // "Scadenza", from the term and the receipt or request date.
    static ReportTable::Shaper shaper(const SessionState& state, const QDate& today);

    static std::optional<DbError> run(const Database& db, const SessionState& state, Result* result,
                                      const QDate& today = QDate::currentDate());
    // The same rows handed over one at a time, the titles first, none kept.
    static std::optional<DbError> stream(const Database& db, const SessionState& state,
                                         const std::function<void(const QStringList& titles)>& start,
                                         const std::function<void(const QStringList& row)>& row,
                                         const QDate& today = QDate::currentDate());
};

} // namespace vespo
