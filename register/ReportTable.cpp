/*
 * Turns query rows into display text. scan() reads the titles, lets a shaper rename them, then
 * fills one reused list of cells for each row. A column's first non-Null value sets its kind
 * through a QVariant, and later cells are written from the engine's raw value where possible.
 * stream() cuts each row to the shown width, and read() keeps a copy of every row in rows.
 */
#include "ReportTable.h"

#include <charconv>

#include <QRegularExpression>
#include <QStringDecoder>

#include "Conversions.h"

namespace vespo {

namespace {

bool looksLikeStoredDate(const QString& text)
{
    // Text in the form yyyy-mm-dd hh:mm:ss, with T or a space between and an optional fraction,
    // counts as a stored date; a bare yyyy-mm-dd does not.
    static const QRegularExpression iso(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}[ T]\d{2}:\d{2}:\d{2}(\.\d+)?$)"));
    return iso.match(text).hasMatch();
}

ReportTable::Kind kindOf(const QVariant& value)
{
    // Numeric and date types are decided by type; any other value, strings included, is a date
    // only when its text matches the stored form.
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return ReportTable::Kind::Number;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return ReportTable::Kind::DateTime;
    default:
        return looksLikeStoredDate(value.toString()) ? ReportTable::Kind::DateTime : ReportTable::Kind::Text;
    }
}

QString cellText(const QVariant& value, ReportTable::Kind kind)
{
    if (value.isNull())
        return QString();
    switch (kind) {
    case ReportTable::Kind::DateTime:
        // ISO text is formatted by isoDateText when it accepts it; otherwise the value goes
        // through toDate.
        if (value.typeId() == QMetaType::QString)
            if (auto text = conv::isoDateText(value.toString()))
                return *text;
        return conv::toText(conv::toDate(value));
    case ReportTable::Kind::Number: {
        const int type = value.metaType().id();
        // Only floating types get two decimals; integers keep their plain digits.
        if (type == QMetaType::Double || type == QMetaType::Float)
            return conv::formatNumber(value.toDouble(), 2);
        return value.toString();
    }
    case ReportTable::Kind::Text:
        break;
    }
    return conv::toText(value);
}

// UTF-8 read straight into the room out already has.
void writeUtf8(QString& out, QByteArrayView utf8)
{
    // One decoder per thread, stateless so each cell decodes on its own; with ConvertInitialBom a
    // leading byte-order mark is kept as a character, not skipped.
    static thread_local QStringDecoder decoder(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // UTF-8 never yields more UTF-16 units than it has bytes, so sizing to the byte count is
    // enough; the second resize trims to what was decoded.
    out.resize(utf8.size());
    const QChar* end = decoder.appendToBuffer(out.data(), utf8);
    out.resize(end - out.constData());
}

void writeInteger(QString& out, qint64 value)
{
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    const qsizetype size = written.ptr - digits;
    out.resize(size);
    QChar* to = out.data();
    // to_chars writes only ASCII, so each byte maps to one QChar.
    for (qsizetype i = 0; i < size; ++i)
        to[i] = QLatin1Char(digits[i]);
}

// cellText() of the current row's cell, written over out: text, integers and ISO
// dates as the engine holds them, without a QVariant; the rest through cellText().
void writeCell(QString& out, const Statement& q, int index, ReportTable::Kind kind)
{
    const Statement::Cell cell = q.cell(index);
    switch (cell.kind) {
    case Statement::Cell::Kind::Null:
        out.resize(0);
        return;
    case Statement::Cell::Kind::Integer:
        // An integer in a date column goes through cellText, which converts it with toDate.
        if (kind == ReportTable::Kind::DateTime)
            break;
        writeInteger(out, cell.integer);
        return;
    case Statement::Cell::Kind::Text:
        switch (kind) {
        case ReportTable::Kind::Text:
            // conv::toText's reading of stored text: the zero time is no time.
            if (cell.utf8 == QByteArrayView("00:00:00") || cell.utf8 == QByteArrayView("0.00.00"))
                out.resize(0);
            else
                writeUtf8(out, cell.utf8);
            return;
        case ReportTable::Kind::Number:
            writeUtf8(out, cell.utf8);
            return;
        case ReportTable::Kind::DateTime:
            // Only 10- or 19-byte texts (yyyy-mm-dd, or yyyy-mm-dd hh:mm:ss) take the fast path;
            // the bytes are widened one by one, which keeps ASCII exact.
            if (cell.utf8.size() == 10 || cell.utf8.size() == 19) {
                char16_t wide[19];
                for (qsizetype i = 0; i < cell.utf8.size(); ++i)
                    wide[i] = char16_t(uchar(cell.utf8[i]));
                out.resize(0);
                if (conv::appendIsoDateText(QStringView(wide, cell.utf8.size()), out))
                    return;
            }
            break;
        }
        break;
    case Statement::Cell::Kind::Other:
        break;
    }
    // Every case that breaks above, Other included, falls back to building a QVariant.
    out = cellText(q.value(index), kind);
}

} // namespace

std::optional<DbError> ReportTable::read(const Database& db, const QString& sql, const QVariantList& params,
                                         const Shaper& shaper)
{
    // read() is stream() with no start handler, with each shown row copied into rows.
    return stream(
        db, sql, params, nullptr, [this](const QStringList& row) { rows << row; }, shaper);
}

std::optional<DbError> ReportTable::stream(const Database& db, const QString& sql, const QVariantList& params,
                                           const std::function<void(const QStringList& titles)>& start,
                                           const std::function<void(const QStringList& row)>& row,
                                           const Shaper& shaper)
{
    qsizetype shown = 0;
    const auto begin = [&](const QStringList& shownTitles) {
        shown = shownTitles.size();
        if (start)
            start(shownTitles);
    };
    // The helpers of a shaper are cut off; the cut copy goes before the next row is read.
    return scan(
        db, sql, params, begin,
        [&](const QStringList& cells) { cells.size() == shown ? row(cells) : row(cells.first(shown)); },
        shaper);
}

std::optional<DbError> ReportTable::scan(const Database& db, const QString& sql, const QVariantList& params,
                                         const std::function<void(const QStringList& titles)>& start,
                                         const std::function<void(const QStringList& cells)>& row,
                                         const Shaper& shaper)
{
    // Everything is cleared first, so a failed query leaves an empty table.
    titles.clear();
    kinds.clear();
    rows.clear();
    Query q = db.query(sql, params);
    if (!q.ok())
        return q.error();
    const int columns = q.columnCount();
    for (int i = 0; i < columns; ++i)
        titles << q.columnName(i);
    // titles takes the shaper's names, while columns still counts every query column, helpers
    // included.
    if (shaper)
        titles = shaper.titles(titles);
    if (start)
        start(titles);
    // Every kind starts as Text; a column whose values are all Null stays Text.
    kinds.fill(Kind::Text, columns);
    QVector<bool> decided(columns, false);
    QStringList cells(columns);
    while (q.next()) {
        for (int i = 0; i < columns; ++i) {
            if (!decided[i]) {
                // A column's kind follows its first value that is not Null.
                const QVariant value = q.value(i);
                if (!value.isNull()) {
                    decided[i] = true;
                    kinds[i] = kindOf(value);
                }
                // Until a column is decided, its cells go through a QVariant; after that,
                // writeCell takes the raw path.
                cells[i] = cellText(value, kinds[i]);
                continue;
            }
            writeCell(cells[i], q, i, kinds[i]);
        }
        // The shaper rewrites the shown cells from the helper cells of the same row before row()
        // sees them.
        if (shaper)
            shaper.row(cells);
        row(cells);
    }
    // kinds is cut to the shown columns, which drops the helpers' kinds.
    kinds.resize(titles.size());
    return std::nullopt;
}

bool ReportTable::isHidden(const QString& title)
{
    // A case-sensitive prefix test: "CSRX" and "CSR_X" are both hidden.
    return title.startsWith(QLatin1String("CSR"));
}

} // namespace vespo
