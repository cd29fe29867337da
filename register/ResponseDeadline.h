#pragma once

#include <optional>

#include <QDate>
#include <QString>
#include <QVariant>

namespace vespo {

// When the answer to a request is due, from the term the request gave
// (TERMINE_RISPOSTA) and the day it was received, and how the lists show it.
class ResponseDeadline
{
  public:
    enum class Urgency
    {
        None,    // no due date could be worked out
        Open,    // more than soonDays left
        DueSoon, // due today or within soonDays
        Overdue
    };
    static constexpr int soonDays = 5;

    // A number of days, alone or in words ("30", "30 giorni dalla notifica", "60 gg"),
    // counts from the receipt day; a date, dd/mm/yyyy or ddmmyyyy, is taken as it
    // is; anything else, or days without a receipt day, gives no due date.
    static std::optional<QDate> dueDate(const QString& term, const QDate& received);
    // The day the request was received: its receipt date (a date, or a text as the
    // lists show it), or when that is empty its request date (ddmmyyyy).
    static QDate receivedOn(const QVariant& receipt, const QString& requestDate);

    static Urgency urgency(const std::optional<QDate>& due, const QDate& today);
    // The list's cell: the date first (it sorts by it), the days left, and the marker
    // that says the urgency without colour ("IN SCADENZA", "SCADUTA"); "nessuna"
    // without a due date.
    static QString text(const std::optional<QDate>& due, const QDate& today);
    // The same text written over out, reusing its room (the lists write one per row).
    static void writeText(QString& out, const std::optional<QDate>& due, const QDate& today);
    // The urgency a cell of text() tells.
    static Urgency urgencyOfText(const QString& text);
};

} // namespace vespo
