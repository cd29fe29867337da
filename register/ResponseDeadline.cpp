/*
 * Works out when the answer to a request is due, and turns that into the text and urgency a list
 * cell shows. receivedOn picks the day the count starts from, and dueDate turns the request's term
 * into a date from that day. urgency and writeText compare the date with today, and urgencyOfText
 * reads the urgency back from a cell writeText produced by looking for the marks it appends. Dates
 * and numbers are read and written by hand, using fixed offsets and a stack buffer.
 */
#include "ResponseDeadline.h"

#include "Conversions.h"

namespace vespo {

namespace {

// writeText appends these marks and urgencyOfText searches for them, so both must keep using these
// constants.
const QString dueSoonMark = QStringLiteral("IN SCADENZA");
const QString overdueMark = QStringLiteral("SCADUTA");

// "dd/mm/yyyy" (and what follows it) or "ddmmyyyy", read by hand: the list reads one per row.
QDate fixedDate(QStringView text)
{
    // Only the separator positions are checked, and anything after the tenth character is ignored.
    // With slashes each field moves by one: the day is at 0, the month at 3 and the year at 6,
    // against 0, 2 and 4 for the eight-digit form.
    const bool slashed = text.size() >= 10 && text[2] == QLatin1Char('/') && text[5] == QLatin1Char('/');
    if (!slashed && text.size() != 8)
        return {};
    const int shift = slashed ? 1 : 0;
    const int year = conv::digitsAt(text, 4 + 2 * shift, 4), month = conv::digitsAt(text, 2 + shift, 2),
              day = conv::digitsAt(text, 0, 2);
    // A negative digitsAt result marks a field that is not all digits. An impossible day or month
    // still gives a QDate, but an invalid one, which callers test with isValid.
    return year < 0 || month < 0 || day < 0 ? QDate() : QDate(year, month, day);
}

// n written in ASCII digits, at least width of them.
void appendNumber(QString& out, qint64 n, int width = 1)
{
    char16_t digits[24];
    int size = 0;
    const bool negative = n < 0;
    // The magnitude is computed as -(n+1)+1 in unsigned arithmetic, so negating the most negative
    // qint64 cannot overflow.
    quint64 rest = negative ? quint64(-(n + 1)) + 1 : quint64(n);
    do {
        digits[size++] = char16_t(u'0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    // Digits are gathered least significant first, so the padding zeros added here come out
    // leading. For example, n=7 with width=2 gives "07", and n=-7 with width=3 gives "-007"
    // because the sign is written before the padding.
    while (size < width)
        digits[size++] = u'0';
    if (negative)
        out.append(QLatin1Char('-'));
    for (int i = size - 1; i >= 0; --i)
        out.append(QChar(digits[i]));
}

void appendDays(QString& out, qint64 n)
{
    // Exactly one day takes the singular; every other count, zero included, takes the plural.
    if (n == 1) {
        out.append(QLatin1String("1 giorno"));
        return;
    }
    appendNumber(out, n);
    out.append(QLatin1String(" giorni"));
}

} // namespace

// Read by hand, not by regular expressions: the list works out a due date per row.
std::optional<QDate> ResponseDeadline::dueDate(const QString& term, const QDate& received)
{
    // Unlike fixedDate, a slashed date here must be exactly ten characters. An eight-character
    // term counts as a date only when all eight characters are digits.
    const QStringView t = QStringView(term).trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const auto digits = [&](qsizetype from, qsizetype count) { return conv::digitsAt(t, from, count); };
    // A date, dd/mm/yyyy or ddmmyyyy.
    const bool slashed = t.size() == 10 && t[2] == QLatin1Char('/') && t[5] == QLatin1Char('/');
    // A term shaped like a date is never read as a day count instead: an impossible date, such as
    // month 13, gives no due date.
    if (slashed || (t.size() == 8 && digits(0, 8) >= 0)) {
        const QDate date = fixedDate(t);
        if (!date.isValid())
            return std::nullopt;
        return date;
    }
    // A number of days: alone, or the first number followed by "gg" or "giorn..."
    // ("30 giorni dalla notifica", "entro 10 gg.").
    int days = -1;
    // A term of up to four characters, all digits, is a bare day count: "30" gives 30 days, and
    // "0" makes the receipt day itself the due date.
    if (t.size() <= 4 && digits(0, t.size()) >= 0) {
        days = digits(0, t.size());
    } else {
        for (qsizetype i = 0; i < t.size() && days < 0; ++i) {
            // Only a number that starts the term or follows whitespace is considered, so digits
            // glued to a word are skipped. The loop ends at the first match because days becomes
            // non-negative.
            if (!t[i].isDigit() || (i > 0 && !t[i - 1].isSpace()))
                continue;
            qsizetype end = i;
            while (end < t.size() && t[end].isDigit())
                ++end;
            qsizetype word = end;
            while (word < t.size() && t[word].isSpace())
                ++word;
            const QStringView rest = t.mid(word);
            // "gg" must not run into a letter, while "giorn" is a plain prefix covering singular
            // and plural. Tracing "entro 10 gg.": the number spans 6..8, rest is "gg.", so days is
            // 10.
            const bool gg = rest.startsWith(QLatin1String("gg"), Qt::CaseInsensitive) &&
                            (rest.size() == 2 || !rest[2].isLetter());
            if (end - i <= 4 && (gg || rest.startsWith(QLatin1String("giorn"), Qt::CaseInsensitive)))
                days = digits(i, end - i);
            // Jumping to the number's end skips its remaining digits, and the loop's increment
            // then also passes the character after it.
            i = end;
        }
    }
    // A day count needs a valid receipt day; only a fixed date works without one.
    if (days < 0 || !received.isValid())
        return std::nullopt;
    return received.addDays(days);
}

QDate ResponseDeadline::receivedOn(const QVariant& receipt, const QString& requestDate)
{
    // A text receipt is first read as dd/mm/yyyy, which also accepts trailing text such as a time.
    // The general conversion is tried only when that fails.
    if (receipt.typeId() == QMetaType::QString) {
        const QString text = receipt.toString().trimmed();
        if (const QDate date = fixedDate(text); date.isValid())
            return date;
        if (!text.isEmpty()) {
            const QDateTime when = conv::toDate(receipt);
            // A valid but zero date from the conversion counts as no receipt, so the request date
            // is used instead.
            if (when.isValid() && !conv::isZeroDate(when))
                return when.date();
        }
    } else if (!receipt.isNull()) {
        const QDateTime when = conv::toDate(receipt);
        if (when.isValid() && !conv::isZeroDate(when))
            return when.date();
    }
    // The request date is read with the same fixed-offset rules, so an unreadable one gives an
    // invalid QDate.
    return fixedDate(QStringView(requestDate).trimmed());
}

ResponseDeadline::Urgency ResponseDeadline::urgency(const std::optional<QDate>& due, const QDate& today)
{
    if (!due)
        return Urgency::None;
    // left counts calendar days from today to the due date. Due in 5 days gives DueSoon, in 6 days
    // gives Open, and yesterday gives -1 and Overdue.
    const qint64 left = today.daysTo(*due);
    if (left < 0)
        return Urgency::Overdue;
    return left <= soonDays ? Urgency::DueSoon : Urgency::Open;
}

QString ResponseDeadline::text(const std::optional<QDate>& due, const QDate& today)
{
    QString out;
    writeText(out, due, today);
    return out;
}

void ResponseDeadline::writeText(QString& out, const std::optional<QDate>& due, const QDate& today)
{
    // resize(0) empties the string but keeps its allocation, so a QString reused across rows is
    // not reallocated.
    out.resize(0);
    if (!due) {
        out.append(QLatin1String("nessuna"));
        return;
    }
    // The day and month are padded to two digits and the year to four, giving dd/mm/yyyy.
    appendNumber(out, due->day(), 2);
    out.append(QLatin1Char('/'));
    appendNumber(out, due->month(), 2);
    out.append(QLatin1Char('/'));
    appendNumber(out, due->year(), 4);
    out.append(QLatin1String(" - "));
    const qint64 left = today.daysTo(*due);
    // Three days late gives "dd/mm/yyyy - SCADUTA da 3 giorni". Due today gives "dd/mm/yyyy - oggi
    // - IN SCADENZA". Due in twelve days gives "dd/mm/yyyy - 12 giorni".
    switch (urgency(due, today)) {
    case Urgency::Overdue:
        out.append(overdueMark).append(QLatin1String(" da "));
        appendDays(out, -left);
        return;
    case Urgency::DueSoon:
        if (left == 0)
            out.append(QLatin1String("oggi"));
        else
            appendDays(out, left);
        out.append(QLatin1String(" - ")).append(dueSoonMark);
        return;
    case Urgency::Open:
    // None cannot occur here because due is set; both cases fall through to the plain count.
    case Urgency::None:
        break;
    }
    appendDays(out, left);
}

ResponseDeadline::Urgency ResponseDeadline::urgencyOfText(const QString& text)
{
    // Overdue is tested by containment and DueSoon by suffix, matching where writeText puts each
    // mark. Any other non-empty text, apart from the no-date word, counts as Open.
    if (text.contains(overdueMark))
        return Urgency::Overdue;
    if (text.endsWith(dueSoonMark))
        return Urgency::DueSoon;
    return text.isEmpty() || text == QLatin1String("nessuna") ? Urgency::None : Urgency::Open;
}

} // namespace vespo
