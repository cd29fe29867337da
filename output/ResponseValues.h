#pragma once

#include <optional>

#include <QString>
#include <QVariant>

namespace vespo {

// How each stored value becomes the text of a response element. Every rule takes
// the stored value (Null reads as empty text) and gives the element's text; an
// element whose text is blank is not written at all (see ResponseWriter).
class ResponseValues
{
  public:
    // The stored value as text: Null is empty, a date column's value is "dd/mm/yyyy".
    static QString text(const QVariant& stored);

    // Slashes removed; a six-character ddmmyy gets its century by a sliding window:
    // a year not after the current year's two digits is in this century, otherwise
    // in the last. currentYear is the four-digit year of today.
    static QString date(const QString& stored, int currentYear);
    // The date rule, with an empty result (or the text of a zero time) written as "00000000".
    static QString dateOrZeros(const QString& stored, int currentYear);

    // The investigation's start ('I') or end ('F'): a month-year mmyyyy becomes a
    // full date with the first or the real last day of that month; any other
    // length (and every value when the stored dates are already corrected) is
    // written trimmed as it is. nullopt for a month that is no month 00..12.
    static std::optional<QString> period(const QString& stored, QChar which, bool correctedDates);

    // The request's own code: the text after the operator code's "-", at most 16 characters.
    static QString requestCode(const QString& code);

    // Two decimals after a comma, no grouping, half away from zero, whatever the
    // machine's language; a Null or blank stored amount is empty.
    static QString amount(const QVariant& stored);

    static QString sign(const QString& stored);       // blank: "+"
    static QString vatNumber(const QVariant& stored); // Null or zero-length: eleven zeros
    static QString postCode(const QVariant& stored);  // Null or zero-length: "00000"
    static QString branch(const QString& stored);     // RAMO_ATTIVITA, blank: "000"
    static QString bankBranch(const QString& stored); // CAB, blank: "00000"
    static QString country(const QString& stored);    // blank: "ITA"
    static QString deadline(const QVariant& stored);  // TERMINE_RISPOSTA, zero-length: "0"

    static bool blank(const QString& text) { return text.trimmed().isEmpty(); }
};

} // namespace vespo
