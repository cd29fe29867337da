#pragma once

#include <QString>

class QSqlError;

namespace vespo {

// A database error as the messages show it: the engine's number and description.
struct DbError
{
    QString number;
    QString text;

    QString describe() const { return number.isEmpty() ? text : number + QLatin1Char(' ') + text; }
};

DbError toDbError(const QSqlError& error);

} // namespace vespo
