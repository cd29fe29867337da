#pragma once

#include <optional>

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "Database.h"

namespace vespo {

// Adds an answer row whose progressive number is the highest of its group plus one:
// transactions (PROG_OPE), links (PROG_COL) and off-account transactions (PROG_OPX).
// Workstations that add rows to the same group at the same moment take turns on a
// lock named after the group, so no number is given twice and no row is lost; the
// row is added only while its request still exists, and a request deleted meanwhile
// on another workstation is reported instead.
class ProgressiveNumber
{
  public:
    struct Numbering
    {
        QString table;
        QString column;
        QStringList group; // the columns whose values share one sequence
    };

    // Transactions are listed, read and deleted by request, account and number, and
    // off-account transactions by request and number: numbering them within the
    // subject too would give two subjects the same number under those keys. So the
    // groups are the keys by which the rows are found again.
    static Numbering transactions();
    static Numbering links();
    static Numbering offAccount();

    enum class Status
    {
        Added,
        RequestMissing,
        Failed
    };
    struct Result
    {
        Status status = Status::Failed;
        int number = 0;
        std::optional<DbError> error;
    };

    using Values = QList<QPair<QString, QVariant>>;

    explicit ProgressiveNumber(Database& db) : m_db(db) {}

    // Inserts one row of values (which hold CODICE_UNIVOCO and the group's columns)
    // with the next number in the numbering column.
    Result add(const Numbering& numbering, const Values& values);

  private:
    Database& m_db;
};

} // namespace vespo
