/*
 * Turns stored column values into the text of response elements. Dates get four-digit years,
 * month-year periods become full dates, amounts take a comma and two decimals, and several codes
 * get fixed defaults when blank. Every function is static and keeps no state; the writer passes in
 * the current year that the date rules need.
 */
#include "ResponseValues.h"

#include <cmath>

#include <QDate>

#include "Conversions.h"

namespace vespo {

// Date and date-time values are first reduced to a date by conv::toDate, so a time part never
// reaches the text. Every other type goes to conv::toText unchanged.
QString ResponseValues::text(const QVariant& stored)
{
    switch (stored.typeId()) {
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return conv::toText(QVariant(conv::toDate(stored)));
    default:
        return conv::toText(stored);
    }
}

// Only the last two characters are checked as digits; the first four pass unchecked. With
// currentYear 2024, "01/01/24" gives "01012024" and "01/01/25" gives "01011925". Text of any other
// length comes back with its slashes removed and nothing else changed.
QString ResponseValues::date(const QString& stored, int currentYear)
{
    QString d = stored;
    d.remove(QLatin1Char('/'));
    if (d.size() != 6)
        return d;
    bool ok = false;
    const int yy = d.right(2).toInt(&ok);
    if (!ok || !d.at(4).isDigit() || !d.at(5).isDigit())
        return d;
    const int century = yy <= currentYear % 100 ? currentYear / 100 : currentYear / 100 - 1;
    return d.left(4) + QString::number(century) + d.right(2);
}

QString ResponseValues::dateOrZeros(const QString& stored, int currentYear)
{
    const QString d = date(stored, currentYear);
    if (d.isEmpty() || d == QLatin1String("00:00:00") || d == QLatin1String("0.00.00"))
        return QStringLiteral("00000000");
    return d;
}

// Only the end can fail, because a six-character start gets "01" in front without any check. For
// the end, "022024" gets February 2024's 29 days and gives "29022024". Month 00 comes back
// unchanged, and "132024" or "ab2024" gives nullopt.
std::optional<QString> ResponseValues::period(const QString& stored, QChar which, bool correctedDates)
{
    const QString value = stored.trimmed();
    if (correctedDates || value.size() != 6)
        return value;
    if (which == QLatin1Char('I'))
        return QStringLiteral("01") + value;
    bool ok = false;
    const int month = value.left(2).toInt(&ok);
    if (!ok || month < 0 || month > 12 || !value.at(0).isDigit() || !value.at(1).isDigit())
        return std::nullopt;
    if (month == 0)
        return value;
    bool yearOk = false;
    const int year = value.mid(2).toInt(&yearOk);
    // The real last day, February 29th in leap years; a year that is no number counts as common.
    const int lastDay = QDate(yearOk && year > 0 ? year : 2001, month, 1).daysInMonth();
    return QStringLiteral("%1").arg(lastDay, 2, 10, QLatin1Char('0')) + value;
}

// Cut at the first "-", so "ABC-123" gives "123"; a code with no dash is kept whole before the cut
// to 16.
QString ResponseValues::requestCode(const QString& code)
{
    const qsizetype dash = code.indexOf(QLatin1Char('-'));
    return (dash < 0 ? code : code.mid(dash + 1)).left(16);
}

// A string is read first with a dot as the decimal point. Failing that, it is read with dots
// grouping thousands and a comma for decimals, so "1.234,56" gives 1234.56. Text that neither form
// reads is returned trimmed and unformatted.
QString ResponseValues::amount(const QVariant& stored)
{
    if (stored.isNull())
        return QString();
    double value = 0;
    if (stored.typeId() == QMetaType::QString) {
        const QString t = stored.toString().trimmed();
        if (t.isEmpty())
            return QString();
        bool ok = false;
        value = t.toDouble(&ok);
        if (!ok)
            value =
                QString(t).remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok)
            return t;
    } else {
        value = stored.toDouble();
    }
    // Rounded on the decimal digits the amount was typed with: 2.675 gives 2,68,
    // although its nearest double lies just below.
    const double cents = QString::number(value * 100.0, 'g', 15).toDouble();
    // The sign comes from the rounded cents, so -0.004 prints "0,00" with no minus, and -1234.5
    // prints "-1234,50".
    const long long rounded = std::llround(cents);
    const long long whole = std::llabs(rounded);
    return (rounded < 0 ? QStringLiteral("-") : QString()) + QString::number(whole / 100) + QLatin1Char(',') +
           QStringLiteral("%1").arg(whole % 100, 2, 10, QLatin1Char('0'));
}

QString ResponseValues::sign(const QString& stored)
{
    return blank(stored) ? QStringLiteral("+") : stored;
}

QString ResponseValues::vatNumber(const QVariant& stored)
{
    const QString t = text(stored);
    return t.isEmpty() ? QStringLiteral("00000000000") : t;
}

QString ResponseValues::postCode(const QVariant& stored)
{
    const QString t = text(stored);
    return t.isEmpty() ? QStringLiteral("00000") : t;
}

QString ResponseValues::branch(const QString& stored)
{
    return blank(stored) ? QStringLiteral("000") : stored;
}

QString ResponseValues::bankBranch(const QString& stored)
{
    return blank(stored) ? QStringLiteral("00000") : stored;
}

QString ResponseValues::country(const QString& stored)
{
    return blank(stored) ? QStringLiteral("ITA") : stored;
}

QString ResponseValues::deadline(const QVariant& stored)
{
    const QString t = text(stored);
    return t.isEmpty() ? QStringLiteral("0") : t;
}

} // namespace vespo
