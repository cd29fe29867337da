/*
 * Reads the first sheet of an Office Open XML workbook from its zip. open loads workbook.xml (the
 * date system and the first sheet's part, through the relationships), the shared strings and the
 * cell styles into memory, and only then opens the sheet part and streams it through m_xml. Each
 * next call parses tokens until a row holding at least one value ends, turning each cell's text
 * into a value with cellValue, which takes shared text from m_strings and tells dates from numbers
 * by m_dateStyles. The zip and sheet file stay open until the destructor.
 */
#include "XlsxSheetReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include <QDateTime>
#include <QFile>
#include <QSet>

#include <quazip.h>
#include <quazipfile.h>

namespace vespo {

namespace {

const QString mainNs = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString relNs = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

// The number formats Excel knows without declaring them that show a date.
bool builtInDateFormat(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
           (id >= 50 && id <= 58);
}

// A format code shows a date when it has day or year parts outside quoted text,
// escapes and [colour] or [$-locale] sections.
bool dateFormatCode(const QString& code)
{
    bool quoted = false;
    bool bracket = false;
    // For "dd/mm/yyyy" the first 'd' returns true; in "[Red]0.00" the 'd' inside the brackets is
    // ignored, as is quoted text in "0\"days\"", so both give false. A backslash skips the
    // character after it.
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == QLatin1Char('\\'))
            ++i;
        else if (c == QLatin1Char('['))
            bracket = true;
        else if (c == QLatin1Char(']'))
            bracket = false;
        else if (!bracket && (c == QLatin1Char('d') || c == QLatin1Char('D') || c == QLatin1Char('y') ||
                              c == QLatin1Char('Y')))
            return true;
    }
    return false;
}

// "BC12" gives 55 (0 for column A); -1 without letters.
int columnOf(QStringView reference)
{
    int column = 0;
    qsizetype i = 0;
    // Letters add up in base 26 with A as 1, so "AA7" gives 1*26+1 = 27, minus 1 = 26; the first
    // non-letter ends the scan.
    for (; i < reference.size() && reference[i].isLetter(); ++i)
        column = column * 26 + (reference[i].toUpper().unicode() - 'A' + 1);
    return i == 0 ? -1 : column - 1;
}

// A whole number of an attribute or cell (a shared-string index, a style): plain
// digits read by hand, anything else as Qt reads it; -1 when it is none.
int wholeNumber(QStringView text)
{
    int value = 0;
    // Nine digits cannot overflow an int (at most 999,999,999); longer or signed text goes to
    // toInt, and a failed parse there gives -1.
    bool plain = !text.isEmpty() && text.size() <= 9;
    for (qsizetype i = 0; plain && i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        plain = c >= u'0' && c <= u'9';
        value = value * 10 + (c - u'0');
    }
    if (plain)
        return value;
    bool ok = false;
    value = text.toInt(&ok);
    return ok ? value : -1;
}

// The number of a value cell: plain ASCII numbers, nearly all of them, through
// std::from_chars (QString::toDouble costs many times more per cell); the rest as Qt
// reads them.
std::optional<double> numberOf(QStringView text)
{
    char buffer[64];
    // Text of 64 characters or more, or with any other character such as '+' or a space, skips the
    // fast path.
    bool plain = text.size() < qsizetype(sizeof buffer) && !text.isEmpty();
    for (qsizetype i = 0; plain && i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        plain = (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'e' || c == u'E';
        buffer[i] = char(c);
    }
    if (plain) {
        double value = 0;
        // from_chars must consume the whole text; "1e" or "1.2.3" stop early and fall back to Qt's
        // parsing.
        const auto [end, error] = std::from_chars(buffer, buffer + text.size(), value);
        if (error == std::errc() && end == buffer + text.size())
            return value;
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// A date serial number of the workbook: whole days since its epoch, the fraction a time of day.
QVariant serialDate(double serial, bool from1904)
{
    const QDate epoch = from1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    const double days = std::floor(serial);
    // floor keeps the fraction non-negative, so a negative serial steps back a whole day and adds
    // the time forward. Example: 1.25 in the 1900 system gives 1899-12-31 plus 21600000 ms, 06:00.
    const QDate date = epoch.addDays(static_cast<qint64>(days));
    const qint64 ms = std::llround((serial - days) * 86400000.0);
    // A serial with no time left after rounding to the millisecond gives a QDate rather than a
    // QDateTime.
    if (ms == 0)
        return date;
    // A fraction that rounds to a full day, 86400000 ms, rolls over into the next date through
    // addMSecs.
    return QDateTime(date, QTime(0, 0)).addMSecs(ms);
}

} // namespace

XlsxSheetReader::XlsxSheetReader(int columns) : SheetReader(columns) {}

XlsxSheetReader::~XlsxSheetReader()
{
    // The sheet file is closed before the zip it reads from.
    if (m_sheet)
        m_sheet->close();
    if (m_zip)
        m_zip->close();
}

std::unique_ptr<SheetReader> XlsxSheetReader::open(const QString& path, int columns, QString* error)
{
    std::unique_ptr<XlsxSheetReader> reader(new XlsxSheetReader(columns));
    reader->m_zip = std::make_unique<QuaZip>(path);
    if (!reader->m_zip->open(QuaZip::mdUnzip)) {
        *error = QStringLiteral("il file non è un foglio .xlsx leggibile");
        return nullptr;
    }
    QString sheetPart;
    // Order matters: the shared strings and styles are read whole through readPart, which moves
    // the zip's current file, so all three must finish before the sheet part is selected and
    // opened for streaming.
    if (!reader->readWorkbook(&sheetPart, error) || !reader->readSharedStrings(error) ||
        !reader->readStyles(error))
        return nullptr;
    if (!reader->m_zip->setCurrentFile(sheetPart)) {
        *error = QStringLiteral("il primo foglio manca nel file");
        return nullptr;
    }
    reader->m_sheet = std::make_unique<QuaZipFile>(reader->m_zip.get());
    if (!reader->m_sheet->open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("il primo foglio non si può leggere");
        return nullptr;
    }
    reader->m_xml.setDevice(reader->m_sheet.get());
    return reader;
}

bool XlsxSheetReader::readPart(const QString& name, QByteArray* content) const
{
    // Selecting a part changes the zip's current file, so this must not run while m_sheet is being
    // streamed.
    if (!m_zip->setCurrentFile(name))
        return false;
    QuaZipFile part(m_zip.get());
    if (!part.open(QIODevice::ReadOnly))
        return false;
    *content = part.readAll();
    part.close();
    // Errors reported at close, such as a bad checksum, make the part count as unreadable even
    // though its bytes were read.
    return part.getZipError() == UNZ_OK;
}

bool XlsxSheetReader::readWorkbook(QString* sheetPart, QString* error)
{
    QByteArray content;
    if (!readPart(QStringLiteral("xl/workbook.xml"), &content)) {
        *error = QStringLiteral("il file non è un foglio .xlsx leggibile");
        return false;
    }
    QString relation;
    // Only elements before the first sheet are examined, so date1904 is seen only when workbookPr
    // comes before the sheet list.
    for (QXmlStreamReader xml(content); !xml.atEnd();) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("workbookPr")) {
            const QStringView value = xml.attributes().value(QStringLiteral("date1904"));
            // Any other value, or no attribute, keeps the 1900 system, whose epoch serialDate puts
            // at 1899-12-30.
            m_1904 = value == QLatin1String("1") || value == QLatin1String("true");
        } else if (xml.name() == QLatin1String("sheet")) {
            relation = xml.attributes().value(relNs, QStringLiteral("id")).toString();
            break;
        }
    }
    if (relation.isEmpty()) {
        *error = QStringLiteral("il file non contiene fogli");
        return false;
    }
    *sheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
    if (!readPart(QStringLiteral("xl/_rels/workbook.xml.rels"), &content))
        return true;
    for (QXmlStreamReader xml(content); !xml.atEnd();) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("Relationship") ||
            xml.attributes().value(QStringLiteral("Id")) != relation)
            continue;
        const QString target = xml.attributes().value(QStringLiteral("Target")).toString();
        *sheetPart = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
        break;
    }
    return true;
}

bool XlsxSheetReader::readSharedStrings(QString* error)
{
    QByteArray content;
    if (!readPart(QStringLiteral("xl/sharedStrings.xml"), &content))
        return true; // a workbook without text
    QXmlStreamReader xml(content);
    QString current;
    // The depth of phonetic runs; text inside them is left out, so each string is the
    // concatenation of its t elements outside rPh.
    int phonetic = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (xml.name() == QLatin1String("si"))
                current.clear();
            else if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t") && phonetic == 0)
                current += xml.readElementText();
            break;
        case QXmlStreamReader::EndElement:
            if (xml.name() == QLatin1String("si"))
                m_strings << current;
            else if (xml.name() == QLatin1String("rPh"))
                --phonetic;
            break;
        default:
            break;
        }
    }
    if (xml.hasError()) {
        *error = QStringLiteral("il file è danneggiato (testi del foglio)");
        return false;
    }
    return true;
}

bool XlsxSheetReader::readStyles(QString* error)
{
    QByteArray content;
    if (!readPart(QStringLiteral("xl/styles.xml"), &content))
        return true;
    // Custom formats are collected as met, so they count only for xf entries that come after their
    // numFmt.
    QSet<int> customDates;
    bool inCellStyles = false;
    for (QXmlStreamReader xml(content); !xml.atEnd();) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::Invalid) {
            *error = QStringLiteral("il file è danneggiato (stili del foglio)");
            return false;
        }
        // Only xf entries inside cellXfs are counted; an xf elsewhere would shift the indexes that
        // cells use.
        if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("cellXfs"))
            inCellStyles = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const auto attributes = xml.attributes();
        if (xml.name() == QLatin1String("numFmt")) {
            if (dateFormatCode(attributes.value(QStringLiteral("formatCode")).toString()))
                customDates.insert(attributes.value(QStringLiteral("numFmtId")).toInt());
        } else if (xml.name() == QLatin1String("cellXfs")) {
            inCellStyles = true;
        } else if (inCellStyles && xml.name() == QLatin1String("xf")) {
            const int id = attributes.value(QStringLiteral("numFmtId")).toInt();
            // One entry per xf in order, so a cell's "s" attribute indexes m_dateStyles directly;
            // an xf with numFmtId 14, for example, marks its style as a date.
            m_dateStyles << (builtInDateFormat(id) || customDates.contains(id));
        }
    }
    return true;
}

XlsxSheetReader::CellType XlsxSheetReader::cellType(QStringView type)
{
    // A cell without a t attribute is a number.
    if (type.isEmpty() || type == QLatin1String("n"))
        return CellType::Number;
    if (type == QLatin1String("s"))
        return CellType::Shared;
    if (type == QLatin1String("str") || type == QLatin1String("inlineStr") || type == QLatin1String("e"))
        return CellType::Text;
    if (type == QLatin1String("d"))
        return CellType::Date;
    return CellType::Other;
}

QVariant XlsxSheetReader::cellValue(CellType type, int style, QStringView value) const
{
    switch (type) {
    case CellType::Shared: {
        const int index = wholeNumber(value);
        // An index outside the table, or one that is not a number, gives an empty cell.
        return index >= 0 && index < m_strings.size() ? QVariant(m_strings[index]) : QVariant();
    }
    case CellType::Text:
        // Text cells, errors included, are kept as written, so even an empty one is a valid value
        // and counts toward the row.
        return value.toString();
    case CellType::Date:
        return QDateTime::fromString(value.toString(), Qt::ISODate);
    case CellType::Number:
    case CellType::Other:
        break;
    }
    // A number cell without a value, such as a cell that carries only a style, stays empty.
    if (value.isEmpty())
        return {};
    const std::optional<double> number = numberOf(value);
    // Text that is no number is kept as a string.
    if (!number)
        return value.toString();
    // Only plain number cells with a date style become dates; "b" and unknown types never do, and
    // a style out of range counts as no date.
    if (type == CellType::Number && style >= 0 && style < m_dateStyles.size() && m_dateStyles[style])
        return serialDate(*number, m_1904);
    return *number;
}

bool XlsxSheetReader::next(Row& row)
{
    // The row's cells are kept from the previous row and emptied, not made anew.
    if (row.cells.size() != columns())
        row.cells = emptyCells();
    else
        std::fill(row.cells.begin(), row.cells.end(), QVariant());
    // Each call parses on from just after the last row it returned, so only m_lastRow and m_value
    // carry over between calls.
    int rowNumber = 0;
    int nextColumn = 0;
    bool any = false;
    CellType type = CellType::Number;
    int style = 0;
    int column = -1;
    bool inCell = false;
    bool inText = false;
    while (!m_xml.atEnd()) {
        const auto token = m_xml.readNext();
        if (token == QXmlStreamReader::Characters) {
            // Characters outside v and t, such as formula text, are ignored.
            if (inText)
                m_value += m_xml.text();
        } else if (token == QXmlStreamReader::StartElement) {
            const QStringView name = m_xml.name();
            if (name == QLatin1String("row")) {
                const QStringView r = m_xml.attributes().value(QLatin1String("r"));
                // Without an r attribute the row follows the last one seen, blank rows included,
                // since m_lastRow is set at every row end.
                rowNumber = r.isEmpty() ? m_lastRow + 1 : r.toInt();
                if (any)
                    std::fill(row.cells.begin(), row.cells.end(), QVariant());
                nextColumn = 0;
                any = false;
            } else if (name == QLatin1String("c")) {
                const QXmlStreamAttributes attributes = m_xml.attributes();
                const QStringView reference = attributes.value(QLatin1String("r"));
                // A reference without letters gives -1, and that cell is ignored; a cell without a
                // reference follows the previous one, so after B3 comes column 2.
                column = reference.isEmpty() ? nextColumn : columnOf(reference);
                nextColumn = column + 1;
                type = cellType(attributes.value(QLatin1String("t")));
                const QStringView s = attributes.value(QLatin1String("s"));
                // wholeNumber gives -1 for a missing attribute; toInt then turns that into 0, the
                // first style.
                style = wholeNumber(s);
                if (style < 0)
                    style = s.toInt(); // none or not a number: 0, as Qt reads it
                // resize(0) keeps the buffer's room, so the text is not reallocated from cell to
                // cell.
                m_value.resize(0);
                inCell = true;
            } else if (inCell && (name == QLatin1String("v") || name == QLatin1String("t"))) {
                inText = true;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            const QStringView name = m_xml.name();
            if (name == QLatin1String("v") || name == QLatin1String("t")) {
                inText = false;
            } else if (name == QLatin1String("c")) {
                inCell = false;
                // Cells beyond columns() are still parsed but dropped.
                if (column >= 0 && column < columns()) {
                    QVariant cell = cellValue(type, style, m_value);
                    if (cell.isValid()) {
                        row.cells[column] = std::move(cell);
                        any = true;
                    }
                }
            } else if (name == QLatin1String("row")) {
                m_lastRow = rowNumber;
                // A row with no value is passed over, and parsing goes on to the next row in this
                // same call.
                if (any) {
                    row.number = rowNumber;
                    return true;
                }
            }
        }
    }
    // At the end of the stream a parse error becomes the reader's error; otherwise the sheet has
    // simply ended.
    if (m_xml.hasError())
        return fail(QStringLiteral("il foglio è danneggiato: ") + m_xml.errorString());
    return false;
}

} // namespace vespo
