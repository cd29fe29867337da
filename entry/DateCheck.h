#pragma once

#include <QString>

namespace vespo {

// The check of a typed date: empty, invalid, or valid with its "dd/mm/yyyy" form.
// Separators are free (01/02/2020, 01.02.2020, 01022020); a two-digit year falls
// in the 2000s; February always allows the 29th, the year is not looked at.
class DateCheck
{
  public:
    enum class Result
    {
        Empty = 0,
        Invalid = 1,
        Valid = 2
    };

    struct Outcome
    {
        Result result = Result::Empty;
        QString date; // "dd/mm/yyyy" when valid, empty otherwise
    };

    static Outcome check(const QString& text);
};

} // namespace vespo
