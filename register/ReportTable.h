#pragma once

#include <functional>
#include <optional>

#include <QStringList>
#include <QVariantList>
#include <QVector>

#include "Database.h"

namespace vespo {

// The rows of one query as the lists show them, on screen and on standard output:
// the query's column aliases are the titles; doubles read "###,###,##0.00", dates
// dd/mm/yyyy with the zero date empty, Null empty, the rest as text. A column's
// kind follows its first non-Null value, so the engines that keep dates as ISO
// text show them as dates too.
class ReportTable
{
  public:
    enum class Kind
    {
        Text,
        Number,
        DateTime
    };

    // Columns worked out from other cells of the same row. Given the query's titles,
    // titles() returns the titles handed on: the query's, with helper columns that
    // only feed the others dropped from the end; row() rewrites the shown cells of
    // each row of query cells, leaving the cells past them (the helpers) in place.
    struct Shaper
    {
        std::function<QStringList(const QStringList& queryTitles)> titles;
        std::function<void(QStringList& cells)> row;
        explicit operator bool() const { return bool(row); }
    };

    QStringList titles;
    QVector<Kind> kinds;
    QVector<QStringList> rows; // one text per column

    // Replaces the content with the rows of the query; the database error, if any.
    std::optional<DbError> read(const Database& db, const QString& sql, const QVariantList& params = {},
                                const Shaper& shaper = {});

    // Hands the rows of the query one at a time to `row`, keeping none: `titles` is
    // set and passed to `start` before the first row (kinds follow the rows as in
    // read()), `rows` stays empty.
    std::optional<DbError> stream(const Database& db, const QString& sql, const QVariantList& params,
                                  const std::function<void(const QStringList& titles)>& start,
                                  const std::function<void(const QStringList& row)>& row,
                                  const Shaper& shaper = {});

    // The same rows, read for a list that copies what it keeps: every row is written
    // over the same cells, reused from row to row, so that reading makes no text per
    // cell; `row` gets the query's full width, the shown cells (titles.size() of
    // them) first, then the helper cells of a shaper.
    std::optional<DbError> scan(const Database& db, const QString& sql, const QVariantList& params,
                                const std::function<void(const QStringList& titles)>& start,
                                const std::function<void(const QStringList& cells)>& row,
                                const Shaper& shaper = {});

    // Columns titled "CSR..." carry the requesting body's codes: the lists keep them out of sight.
    static bool isHidden(const QString& title);
};

} // namespace vespo
