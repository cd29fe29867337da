/*
 * Turns column values into the text of a backup line and reads that text back: amounts with a
 * decimal comma, dates in the short day/month/year and time forms, escapes for characters a line
 * cannot hold, and the Windows-1252 code page. appendValue writes straight into the byte buffer of
 * a line, in UTF-8 or in the code page. formatDouble, formatDate and formatValue run the same byte
 * helpers and widen the result to QString. Each parse function accepts the forms its format
 * function writes, plus a few looser ones.
 */
#include "BackupFormat.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "Conversions.h"

namespace vespo {

namespace {

// The characters of the bytes 0x80 to 0x9F; the unassigned ones keep their own number.
constexpr std::array<char16_t, 32> high1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The date forms are ASCII: built as bytes, for the lines, and widened for QString callers.
void appendTwoDigits(QByteArray& out, int n)
{
    // n must be 0 to 99: 7 gives "07", 42 gives "42".
    out += char('0' + n / 10);
    out += char('0' + n % 10);
}

void appendTime(QByteArray& out, int hour, int minute, int second)
{
    // The hour has no leading zero and the minutes and seconds have two digits: 9:05:07 gives
    // "9.05.07", 14:30:00 gives "14.30.00".
    if (hour >= 10)
        out += char('0' + hour / 10);
    out += char('0' + hour % 10);
    out += '.';
    appendTwoDigits(out, minute);
    out += '.';
    appendTwoDigits(out, second);
}

void appendDateText(QByteArray& out, int year, int month, int day, int hour, int minute, int second)
{
    const bool midnight = hour == 0 && minute == 0 && second == 0;
    // The zero day stands for "no date": midnight writes "0.00.00" and any other time writes only
    // the time. parseDate reads both forms back onto that same day.
    if (year == 1899 && month == 12 && day == 30) {
        if (midnight)
            out += "0.00.00";
        else
            appendTime(out, hour, minute, second);
        return;
    }
    appendTwoDigits(out, day);
    out += '/';
    appendTwoDigits(out, month);
    out += '/';
    // A year below 1000 is padded to four digits, so 987 gives "0987". parseDate needs exactly
    // four year digits.
    if (year < 1000)
        out += QByteArray::number(year).rightJustified(4, '0');
    else
        out += QByteArray::number(year);
    // Midnight writes the date alone; any other time adds a space and the time.
    if (!midnight) {
        out += ' ';
        appendTime(out, hour, minute, second);
    }
}

// "yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss" (also with a "T"), as SQLite holds dates.
bool appendIsoDate(QByteArray& out, QStringView text)
{
    // Only "yyyy-MM-dd" (10 characters) or at least 19 characters with the date and time fields in
    // place are taken. Anything after the seconds, such as fractions or a zone, is ignored. On
    // false nothing has been appended, so the caller can try another reading.
    if ((text.size() != 10 && text.size() < 19) || text[4] != u'-' || text[7] != u'-')
        return false;
    const int year = conv::digitsAt(text, 0, 4), month = conv::digitsAt(text, 5, 2),
              day = conv::digitsAt(text, 8, 2);
    // A negative digitsAt result is treated as a failed field. The calendar check rejects
    // impossible dates, such as day 31 of a 30-day month, before anything is written.
    if (year < 0 || month < 0 || day < 0 || !QDate::isValid(year, month, day))
        return false;
    int hour = 0, minute = 0, second = 0;
    if (text.size() >= 19) {
        if ((text[10] != u' ' && text[10] != u'T') || text[13] != u':' || text[16] != u':')
            return false;
        hour = conv::digitsAt(text, 11, 2);
        minute = conv::digitsAt(text, 14, 2);
        second = conv::digitsAt(text, 17, 2);
        if (!QTime::isValid(hour, minute, second))
            return false;
    }
    appendDateText(out, year, month, day, hour, minute, second);
    return true;
}

void appendDouble(QByteArray& out, double value)
{
    // Values that are not finite skip the two-decimal form below and take QByteArray's own text.
    if (!std::isfinite(value)) {
        out += QByteArray::number(value);
        return;
    }
    // %.2f of the largest double needs a little over 300 characters, so 400 always holds the
    // result.
    char buffer[400];
    int size = std::snprintf(buffer, sizeof buffer, "%.2f", value);
    // Trailing zeros go, but the point stays: 100 gives "100.00", then "100.", then "100,". 1234.5
    // gives "1234.50", then "1234,5".
    while (size > 0 && buffer[size - 1] == '0')
        --size;
    const char* start = buffer;
    // "0.", "-0." and "-0.25" lose their leading zero; a value that rounds to zero is a lone comma.
    const bool negative = buffer[0] == '-';
    // Traces: 0.25 gives "0.25", which becomes ",25". 0 gives "0.00", then "0.", then ",". -0.25
    // gives "-" followed by ",25". -0.001 gives "-0.00", then "-0." with a size of 3, then a lone
    // comma, so the sign of a value that rounds to zero is dropped.
    if (buffer[negative] == '0' && buffer[negative + 1] == '.') {
        if (negative && size == 3) {
            out += ',';
            return;
        }
        if (negative)
            out += '-';
        start = buffer + negative + 1;
    }
    const qsizetype from = out.size();
    out.append(start, size - (start - buffer));
    // Only the newly appended part is scanned, so earlier fields of the line are left untouched.
    for (qsizetype i = from; i < out.size(); ++i)
        if (out[i] == '.')
            out[i] = ',';
}

// "h.mm.ss" or "h:mm:ss" (seconds optional) from position from to the end.
bool parseTime(QStringView text, QTime* time)
{
    // The separator is the first '.' if there is one, otherwise the first ':'. It must be at index
    // 1 or 2, so the hour has one or two digits.
    const qsizetype sep = text.indexOf(u'.') >= 0 ? text.indexOf(u'.') : text.indexOf(u':');
    if (sep < 1 || sep > 2)
        return false;
    const char16_t mark = text[sep].unicode();
    const int hour = conv::digitsAt(text, 0, sep);
    // The minutes are always the two characters after the separator. Seconds are optional, but
    // they need the same separator: "9.05" gives 09:05:00 and "12:30:15" is read, while "9.05:07"
    // is refused.
    const int minute = conv::digitsAt(text, sep + 1, 2);
    int second = 0;
    const qsizetype rest = sep + 3;
    if (text.size() != rest) {
        if (text.size() != rest + 3 || text[rest] != mark)
            return false;
        second = conv::digitsAt(text, rest + 1, 2);
    }
    if (hour < 0 || minute < 0 || second < 0 || !QTime::isValid(hour, minute, second))
        return false;
    *time = QTime(hour, minute, second);
    return true;
}

} // namespace

bool BackupFormat::isBackupFirstLine(const QString& line)
{
    // Index 0 holds the separator that starts every line, so the mark is read from index 1.
    return line.mid(1, 6) == QLatin1String("A_DATI");
}

QString BackupFormat::emptyArchiveLine()
{
    // A separator followed by the mark table name, with no values after it.
    return QString(QChar(separator)) + emptyArchiveTable();
}

QString BackupFormat::formatDouble(double value)
{
    QByteArray text;
    appendDouble(text, value);
    return QString::fromLatin1(text);
}

std::optional<double> BackupFormat::parseDouble(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    if (t[0] == u'-' || t[0] == u'+')
        ++i;
    bool digits = false, comma = false, plain = true;
    for (qsizetype k = i; k < t.size(); ++k) {
        const QChar c = t[k];
        if (c.isDigit() && c.unicode() < 128)
            digits = true;
        else if (c == u',' && !comma)
            comma = true;
        else
            plain = false;
    }
    if (plain) {
        if (!digits)
            return comma && t.size() == i + 1 ? std::optional<double>(0.0) : std::nullopt;
        QString c = t;
        c.replace(u',', u'.');
        bool ok = false;
        const double value = c.toDouble(&ok);
        return ok ? std::optional<double>(value) : std::nullopt;
    }
    // Any other character, for example the thousands dots of "1.234,5", is left to
    // conv::parseNumber.
    return conv::parseNumber(t); // with thousands dots
}

std::optional<double> BackupFormat::parseDouble(QByteArrayView text)
{
    // "[-+]digits[,digits]" as parseDouble(QString) reads it; any other text goes there.
    char number[64];
    qsizetype size = 0, digits = 0;
    // The form is copied into a 64-byte buffer, so longer or empty text goes straight to the
    // QString version.
    bool comma = false, plain = !text.isEmpty() && text.size() < qsizetype(sizeof number);
    for (qsizetype k = 0; plain && k < text.size(); ++k) {
        const char c = text[k];
        if (c >= '0' && c <= '9') {
            ++digits;
            number[size++] = c;
        } else if (c == ',' && !comma) {
            comma = true;
            number[size++] = '.';
        } else if (k == 0 && (c == '-' || c == '+')) {
            if (c == '-')
                number[size++] = c;
        } else {
            plain = false;
        }
    }
    if (plain && digits == 0)
        return comma && text.size() <= 2 ? std::optional<double>(0.0) : std::nullopt;
    if (plain) {
        double value = 0;
        const auto [end, error] = std::from_chars(number, number + size, value);
        // If from_chars fails, for example on a value out of range, the text still gets the full
        // QString reading below.
        if (error == std::errc() && end == number + size)
            return value;
    }
    return parseDouble(QString::fromLatin1(text));
}

QString BackupFormat::formatDate(const QDateTime& value)
{
    const QDate d = value.date();
    const QTime t = value.time();
    QByteArray text;
    appendDateText(text, d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
    return QString::fromLatin1(text);
}

QDateTime BackupFormat::parseDate(QStringView text)
{
    // The text is split at the first space into a date part and a time part. Without '/', the text
    // must be a time alone.
    const QStringView t = text.trimmed();
    const qsizetype blank = t.indexOf(u' ');
    const QStringView datePart = blank < 0 ? t : t.left(blank);
    QTime time(0, 0);
    if (!datePart.contains(u'/')) {
        // A time alone stands on the zero day; "0.00.00" is the zero date itself.
        if (blank >= 0 || !parseTime(datePart, &time))
            return {};
        return QDateTime(QDate(1899, 12, 30), time, Qt::UTC);
    }
    const qsizetype s1 = datePart.indexOf(u'/');
    const qsizetype s2 = datePart.indexOf(u'/', s1 + 1);
    // The day must have 1 or 2 digits, the month 1 or 2 and the year exactly 4: "5/3/yyyy" and
    // "05/03/yyyy" are both accepted.
    if (s1 < 1 || s1 > 2 || s2 < 0 || s2 - s1 < 2 || s2 - s1 > 3 || datePart.size() - s2 - 1 != 4)
        return {};
    const QDate date(conv::digitsAt(datePart, s2 + 1, 4), conv::digitsAt(datePart, s1 + 1, s2 - s1 - 1),
                     conv::digitsAt(datePart, 0, s1));
    if (!date.isValid())
        return {};
    // The time after the space may carry extra spaces, which are trimmed before it is read. A bad
    // time makes the whole value invalid rather than falling back to midnight.
    if (blank >= 0 && !parseTime(t.mid(blank + 1).trimmed(), &time))
        return {};
    // Fixed fields, no time zone: a day of the change to summer time keeps its 2.30.
    return QDateTime(date, time, Qt::UTC);
}

QString BackupFormat::formatValue(const QVariant& value, ColumnType type)
{
    QByteArray text;
    appendValue(text, value, type, true);
    return QString::fromUtf8(text);
}

bool BackupFormat::appendValue(QByteArray& out, const QVariant& value, ColumnType type, bool unicode)
{
    // Null becomes an empty field, so the line just holds two separators in a row.
    if (value.isNull())
        return true;
    switch (type) {
    case ColumnType::Double:
        appendDouble(out, value.toDouble());
        return true;
    case ColumnType::Integer:
        out += QByteArray::number(value.toLongLong());
        return true;
    case ColumnType::DateTime:
        // Values that already hold a date are formatted directly. Otherwise the value is tried as
        // SQLite ISO text, then through conv::toDate. If none of these works, the value is written
        // as text below.
        if (value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate) {
            const QDateTime d = value.toDateTime();
            appendDateText(out, d.date().year(), d.date().month(), d.date().day(), d.time().hour(),
                           d.time().minute(), d.time().second());
            return true;
        }
        if (appendIsoDate(out, value.toString()))
            return true;
        if (const QDateTime d = conv::toDate(value); d.isValid()) {
            appendDateText(out, d.date().year(), d.date().month(), d.date().day(), d.time().hour(),
                           d.time().minute(), d.time().second());
            return true;
        }
        break;
    case ColumnType::Text:
    case ColumnType::Memo:
        break;
    }
    // Text, memo and unreadable dates are escaped first, so the separator and line ends can never
    // split the line.
    const QString text = escaped(value.toString());
    if (unicode) {
        out += text.toUtf8();
        return true;
    }
    return append1252(out, text);
}

QString BackupFormat::escaped(const QString& value)
{
    qsizetype i = 0;
    // A first scan finds the first character that needs an escape. With none, the value is
    // returned as it is and no copy is built.
    for (; i < value.size(); ++i) {
        const char16_t c = value[i].unicode();
        if (c == separator || c == u'\r' || c == u'\n' || c == escape)
            break;
    }
    if (i == value.size())
        return value;
    QString out = value.left(i);
    // Each special character becomes the escape character plus one letter: separator "b", CR "r",
    // LF "n", the escape itself "e". Escaping the escape keeps every value reversible.
    for (; i < value.size(); ++i) {
        const char16_t c = value[i].unicode();
        switch (c) {
        case separator:
            out += QChar(escape) + QLatin1Char('b');
            break;
        case u'\r':
            out += QChar(escape) + QLatin1Char('r');
            break;
        case u'\n':
            out += QChar(escape) + QLatin1Char('n');
            break;
        case escape:
            out += QChar(escape) + QLatin1Char('e');
            break;
        default:
            out += QChar(c);
        }
    }
    return out;
}

QString BackupFormat::unescaped(const QString& value)
{
    if (!value.contains(QChar(escape)))
        return value;
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // An escape character at the very end has no letter after it, so it is copied as it is.
        if (c != QChar(escape) || i + 1 == value.size()) {
            out += c;
            continue;
        }
        switch (value[i + 1].unicode()) {
        case u'b':
            out += QChar(separator);
            break;
        case u'r':
            out += QLatin1Char('\r');
            break;
        case u'n':
            out += QLatin1Char('\n');
            break;
        case u'e':
            out += QChar(escape);
            break;
        // The escape is copied and the following character is left for the next pass, which is why
        // the loop continues without skipping it.
        default: // not one of ours: kept as it is
            out += c;
            continue;
        }
        ++i;
    }
    return out;
}

bool BackupFormat::append1252(QByteArray& out, QStringView text)
{
    const qsizetype start = out.size();
    // Each character gives exactly one byte, so the room is reserved once and filled through a
    // pointer.
    out.resize(start + text.size());
    char* p = out.data() + start;
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        // ASCII and 0xA0 to 0xFF have the same number in the code page and in Unicode. Every other
        // character is looked up in the 32-entry table and written as 0x80 plus its index.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            *p++ = char(c);
            continue;
        }
        qsizetype k = 0;
        while (k < qsizetype(high1252.size()) && high1252[size_t(k)] != c)
            ++k;
        if (k == qsizetype(high1252.size())) {
            // A character the code page lacks undoes everything this call appended. The line up to
            // start stays valid, and the caller can choose UTF-8 instead.
            out.resize(start);
            return false;
        }
        *p++ = char(0x80 + k);
    }
    return true;
}

QString BackupFormat::decode1252(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* p = out.data();
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        *p++ = (u >= 0x80 && u < 0xA0) ? QChar(high1252[u - 0x80]) : QChar(u);
    }
    return out;
}

} // namespace vespo
