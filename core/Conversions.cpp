/*
 * Converts between QVariant values from the database, Italian screen text and ISO text columns.
 * toDate and toText are the main pair: toDate maps empty input to the zero date and tries Italian
 * text before ISO text, while toText prints the zero date as empty text and a date on the zero day
 * as its time alone. formatNumber, toIsoText and appendIsoDateText build their output character by
 * character instead of through QLocale or QDateTime formatting.
 */
#include "Conversions.h"

#include <QLocale>
#include <QRegularExpression>

namespace vespo::conv {

namespace {

const QLocale& italian()
{
    // Built once, on the first call.
    static const QLocale locale(QLocale::Italian, QLocale::Italy);
    return locale;
}

QDateTime parseItalianDate(const QString& text)
{
    // Accepts "d/m/yyyy" with an optional "h:mm" or "h.mm" and optional seconds; "5/3/2024 9.30"
    // gives 5 March 2024 09:30:00.
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*(\d{1,2})/(\d{1,2})/(\d{4})(?:\s+(\d{1,2})[:.](\d{2})(?:[:.](\d{2}))?)?\s*$)"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return {};
    const QDate date(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    // QDate rejects impossible days such as 31/02, so the whole parse fails.
    if (!date.isValid())
        return {};
    QTime time(0, 0);
    if (m.hasCaptured(4))
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // An hour such as 25 gives an invalid time and so an invalid result.
    if (!time.isValid())
        return {};
    return QDateTime(date, time);
}

} // namespace

QDateTime zeroDate()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

bool isZeroDate(const QDateTime& value)
{
    return value.isValid() && value.date() == QDate(1899, 12, 30) && value.time() == QTime(0, 0);
}

QVariant nullToEmpty(const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("");
    return value;
}

QDateTime toDate(const QVariant& value)
{
    const QVariant v = nullToEmpty(value);
    // Date values skip text parsing; a QDate gets midnight.
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        return QDateTime(v.toDate(), QTime(0, 0));
    default:
        break;
    }
    const QString text = v.toString();
    // Null input also lands here, through nullToEmpty.
    if (text.isEmpty())
        return zeroDate();
    if (auto italianDate = parseItalianDate(text); italianDate.isValid())
        return italianDate;
    // Text that is neither Italian nor ISO gives the invalid QDateTime from fromIsoText.
    return fromIsoText(text);
}

QString toText(const QVariant& value)
{
    const QVariant v = nullToEmpty(value);
    switch (v.typeId()) {
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
        const QDateTime dt = toDate(v);
        if (!dt.isValid() || isZeroDate(dt))
            return QStringLiteral("");
        // Time-only values, stored on the zero day, show only the time.
        if (dt.date() == QDate(1899, 12, 30))
            return dt.time().toString(QStringLiteral("HH:mm:ss"));
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits with the group separator removed: 1234.5 gives "1.234,5",
        // then "1234,5".
        return italian().toString(v.toDouble(), 'g', 15).remove(italian().groupSeparator());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("Vero") : QStringLiteral("Falso");
    default:
        break;
    }
    const QString text = v.toString();
    // Midnight as time-only text, with either separator, counts as empty.
    if (text == QLatin1String("00:00:00") || text == QLatin1String("0.00.00"))
        return QStringLiteral("");
    return text;
}

QString reorderDate(const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("");
    const QString text = toText(value);
    if (text.trimmed().isEmpty())
        return QStringLiteral("");
    // Relies on toText having given "dd/MM/yyyy...": "05/03/2024" gives "20240305".
    return text.mid(6, 4) + text.mid(3, 2) + text.mid(0, 2);
}

QString zeroPad(QString& text, int n)
{
    text = text.trimmed();
    // "  42" with n = 5 gives "00042"; text longer than n is returned unpadded.
    return QString(qMax(0, n - int(text.size())), QLatin1Char('0')) + text;
}

QString formatNumber(double value, int decimals)
{
    // Infinity and NaN are left to the locale.
    if (!qIsFinite(value))
        return italian().toString(value, 'f', decimals);
    // The same digits as the Italian locale gives, grouped by hand: lists format
    // every amount they show, and the locale's formatting is slow.
    const QString plain = QString::number(value, 'f', decimals);
    const qsizetype sign = plain.startsWith(QLatin1Char('-')) ? 1 : 0;
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    const qsizetype integerEnd = point < 0 ? plain.size() : point;
    const qsizetype integerDigits = integerEnd - sign;
    QString text;
    text.reserve(plain.size() + integerDigits / 3 + 1);
    text.append(QStringView(plain).left(sign));
    for (qsizetype i = sign; i < integerEnd; ++i) {
        // A dot goes before each digit that leaves a multiple of three digits: "-1234567.50" gives
        // "-1.234.567,50".
        if (i > sign && (integerEnd - i) % 3 == 0)
            text.append(QLatin1Char('.'));
        text.append(plain.at(i));
    }
    // With 0 decimals there is no point, and so no comma.
    if (point >= 0) {
        text.append(QLatin1Char(','));
        text.append(QStringView(plain).mid(point + 1));
    }
    return text;
}

std::optional<double> parseNumber(const QString& text)
{
    // Dots must group exactly three digits: "1.234,5" and "1234,5" match, "12.34" does not.
    static const QRegularExpression re(QStringLiteral(R"(^[+-]?(\d{1,3}(\.\d{3})+|\d+)(,\d+)?$)"));
    const QString t = text.trimmed();
    if (!re.match(t).hasMatch())
        return std::nullopt;
    QString plain = t;
    plain.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = plain.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

QString toIsoText(const QDateTime& value)
{
    const QDate d = value.date();
    // Invalid values and years outside four digits fall back to QDateTime formatting, since the
    // buffer holds exactly four year digits.
    if (!value.isValid() || d.year() < 1000 || d.year() > 9999)
        return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The fixed form built by hand: restores and imports bind it for every date.
    const QTime t = value.time();
    char16_t text[19];
    const auto put = [&text](int at, int number, int digits) {
        // Digits are written right to left, so month 3 with two digits gives "03".
        for (int i = digits - 1; i >= 0; --i, number /= 10)
            text[at + i] = char16_t(u'0' + number % 10);
    };
    put(0, d.year(), 4);
    text[4] = u'-';
    put(5, d.month(), 2);
    text[7] = u'-';
    put(8, d.day(), 2);
    text[10] = u' ';
    put(11, t.hour(), 2);
    text[13] = u':';
    put(14, t.minute(), 2);
    text[16] = u':';
    put(17, t.second(), 2);
    return QString(reinterpret_cast<const QChar*>(text), 19);
}

QDateTime fromIsoText(const QString& text)
{
    const QString t = text.trimmed();
    QDateTime dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    if (!dt.isValid()) {
        // A bare date reads as that day at midnight.
        const QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
}

int digitsAt(QStringView text, qsizetype from, qsizetype count)
{
    // The range is checked before any character is read; count 0 gives 0.
    if (from < 0 || from + count > text.size())
        return -1;
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        // "2024" gives 2024.
        value = value * 10 + (c - u'0');
    }
    return value;
}

bool appendIsoDateText(QStringView text, QString& out)
{
    const qsizetype size = text.size();
    // Only the lengths of "yyyy-MM-dd" and "yyyy-MM-dd HH:mm:ss" can match.
    if (size != 10 && size != 19)
        return false;
    const auto digits = [&](qsizetype from, qsizetype count) { return digitsAt(text, from, count); };
    if (text[4] != u'-' || text[7] != u'-')
        return false;
    const int year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
    if (year < 0 || month < 0 || day < 0 || !QDate::isValid(year, month, day))
        return false;
    int hour = 0, minute = 0, second = 0;
    if (size == 19) {
        if (text[10] != u' ' || text[13] != u':' || text[16] != u':')
            return false;
        hour = digits(11, 2);
        minute = digits(14, 2);
        second = digits(17, 2);
        if (hour < 0 || minute < 0 || second < 0 || !QTime::isValid(hour, minute, second))
            return false;
    }
    const bool midnight = hour == 0 && minute == 0 && second == 0;
    const bool zeroDay = year == 1899 && month == 12 && day == 30;
    // The zero date at midnight appends nothing but succeeds, like the empty text toText gives.
    if (zeroDay && midnight)
        return true;
    if (zeroDay) {
        // On the zero day only the time is appended, as toText does.
        out.append(size == 19 ? text.mid(11) : QStringView(u"00:00:00"));
        return true;
    }
    // Reordered from the digits already in the text; "2024-03-05 00:00:00" gives "05/03/2024",
    // with no time because it is midnight.
    out.append(text.mid(8, 2)).append(QLatin1Char('/')).append(text.mid(5, 2)).append(QLatin1Char('/'));
    out.append(text.left(4));
    if (!midnight)
        out.append(QLatin1Char(' ')).append(text.mid(11));
    return true;
}

std::optional<QString> isoDateText(QStringView text)
{
    QString date;
    // 19 is the longest result, "dd/MM/yyyy HH:mm:ss".
    date.reserve(19);
    if (!appendIsoDateText(text, date))
        return std::nullopt;
    return date;
}

} // namespace vespo::conv
