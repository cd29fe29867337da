/*
 * Reads the first table of an OpenDocument spreadsheet as an XML stream from content.xml inside
 * the zip. open checks the manifest for encryption, opens content.xml and advances the stream past
 * the first table's start tag; next then walks the table's rows, and readCell turns each cell into
 * a value. Repeated rows with values are replayed from m_repeated one call at a time, while
 * repeated empty rows only advance m_rowNumber. The zip, the content file and the XML reader stay
 * open for the reader's whole life.
 */
#include "OdsSheetReader.h"

#include <QDateTime>

#include <quazip.h>
#include <quazipfile.h>

namespace vespo {

namespace {

const QString officeNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString tableNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString textNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");

// Reads a table:number-*-repeated attribute; a missing, zero, negative or unparsable one counts as
// 1, so each row or cell covers at least one position.
int repeatOf(const QXmlStreamAttributes& attributes, const QString& name)
{
    const int repeat = attributes.value(tableNs, name).toInt();
    return repeat > 1 ? repeat : 1;
}

} // namespace

OdsSheetReader::OdsSheetReader(int columns) : SheetReader(columns) {}

OdsSheetReader::~OdsSheetReader()
{
    // The content file is closed before the zip it reads from.
    if (m_content)
        m_content->close();
    if (m_zip)
        m_zip->close();
}

std::unique_ptr<SheetReader> OdsSheetReader::open(const QString& path, int columns, QString* error)
{
    std::unique_ptr<OdsSheetReader> reader(new OdsSheetReader(columns));
    reader->m_zip = std::make_unique<QuaZip>(path);
    if (!reader->m_zip->open(QuaZip::mdUnzip)) {
        *error = QStringLiteral("il file non è un foglio .ods leggibile");
        return nullptr;
    }
    // A password encrypts the parts; the manifest says so.
    if (reader->m_zip->setCurrentFile(QStringLiteral("META-INF/manifest.xml"))) {
        QuaZipFile manifest(reader->m_zip.get());
        if (manifest.open(QIODevice::ReadOnly) && manifest.readAll().contains("encryption-data")) {
            *error = QStringLiteral("il file è protetto da password");
            return nullptr;
        }
    }
    if (!reader->m_zip->setCurrentFile(QStringLiteral("content.xml"))) {
        *error = QStringLiteral("il file non è un foglio .ods leggibile");
        return nullptr;
    }
    reader->m_content = std::make_unique<QuaZipFile>(reader->m_zip.get());
    if (!reader->m_content->open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("il foglio non si può leggere");
        return nullptr;
    }
    reader->m_xml.setDevice(reader->m_content.get());
    // Up to the first table; a document without one has no sheet.
    while (!reader->m_xml.atEnd()) {
        if (reader->m_xml.readNext() == QXmlStreamReader::StartElement &&
            reader->m_xml.name() == QLatin1String("table") && reader->m_xml.namespaceUri() == tableNs) {
            reader->m_inTable = true;
            return reader;
        }
    }
    *error = reader->m_xml.hasError()
                 ? QStringLiteral("il file è danneggiato: ") + reader->m_xml.errorString()
                 : QStringLiteral("il file non contiene fogli");
    return nullptr;
}

QVariant OdsSheetReader::readCell()
{
    const auto attributes = m_xml.attributes();
    // value-type is empty for a cell without content, which leaves value invalid below and the
    // cell empty.
    const QStringView type = attributes.value(officeNs, QStringLiteral("value-type"));
    QVariant value;
    if (type == QLatin1String("float") || type == QLatin1String("currency") ||
        type == QLatin1String("percentage")) {
        value = attributes.value(officeNs, QStringLiteral("value")).toDouble();
    } else if (type == QLatin1String("date")) {
        // A date-value of 10 characters or fewer, such as "yyyy-MM-dd", is a date only; a longer
        // one carries a time and becomes a QDateTime.
        const QString text = attributes.value(officeNs, QStringLiteral("date-value")).toString();
        if (text.size() <= 10)
            value = QDate::fromString(text, Qt::ISODate);
        else
            value = QDateTime::fromString(text, Qt::ISODate);
    }
    // The cell's text: its paragraphs, a line each.
    QStringList paragraphs;
    // Consumes every child up to the cell's end tag, which is where the stream is left; children
    // other than paragraphs are skipped whole.
    while (m_xml.readNextStartElement()) {
        if (m_xml.name() == QLatin1String("p") && m_xml.namespaceUri() == textNs)
            paragraphs << m_xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else
            m_xml.skipCurrentElement();
    }
    // Text is used only for cells with a type but no number or date, so string cells and boolean
    // cells both come back as their displayed text.
    if (!value.isValid() && !type.isEmpty())
        value = paragraphs.join(QLatin1Char('\n'));
    return value;
}

bool OdsSheetReader::next(Row& row)
{
    while (true) {
        // Rows held for number-rows-repeated are handed out first, one per call, each with the
        // next row number: a row repeated 3 times after row 4 comes back as rows 5, 6 and 7.
        if (m_repeats > 0) {
            --m_repeats;
            row = m_repeated;
            row.number = ++m_rowNumber;
            return true;
        }
        // After the table's end tag no further token is read, so later tables in the document are
        // never reached.
        if (!m_inTable || m_tableDone)
            break;
        const auto token = m_xml.readNext();
        if (token == QXmlStreamReader::Invalid)
            return fail(QStringLiteral("il foglio è danneggiato: ") + m_xml.errorString());
        if (token == QXmlStreamReader::EndDocument)
            break;
        if (token == QXmlStreamReader::EndElement && m_xml.name() == QLatin1String("table") &&
            m_xml.namespaceUri() == tableNs) {
            m_tableDone = true;
            break;
        }
        // Elements that only group rows are passed over here, so the rows inside them are still
        // met by this loop.
        if (token != QXmlStreamReader::StartElement || m_xml.name() != QLatin1String("table-row"))
            continue;
        const int rowRepeat = repeatOf(m_xml.attributes(), QStringLiteral("number-rows-repeated"));
        QVariantList cells = emptyCells();
        bool any = false;
        int column = 0;
        while (m_xml.readNextStartElement()) {
            // Covered cells, the ones hidden under a merged cell, still take a column position, so
            // later cells land in their own columns.
            const bool cell = m_xml.name() == QLatin1String("table-cell") ||
                              m_xml.name() == QLatin1String("covered-table-cell");
            // Once columns() positions are filled, the row's remaining children are skipped whole,
            // which keeps the stream on the row's end tag.
            if (!cell || column >= columns()) {
                m_xml.skipCurrentElement();
                continue;
            }
            const int repeat = repeatOf(m_xml.attributes(), QStringLiteral("number-columns-repeated"));
            const QVariant value = readCell();
            // A repeated cell fills each of its positions with the same value, stopping at
            // columns(); an empty value still advances column.
            for (int i = 0; i < repeat && column < columns(); ++i, ++column) {
                if (value.isValid()) {
                    cells[column] = value;
                    any = true;
                }
            }
        }
        if (m_xml.hasError())
            return fail(QStringLiteral("il foglio è danneggiato: ") + m_xml.errorString());
        // Rows without any value are skipped but still counted, so a blank row repeated a million
        // times costs one pass over its element.
        if (!any) {
            m_rowNumber += rowRepeat;
            continue;
        }
        m_repeated.cells = std::move(cells);
        // The loop goes round again, and the m_repeats branch returns the first copy.
        m_repeats = rowRepeat;
    }
    if (m_xml.hasError())
        return fail(QStringLiteral("il foglio è danneggiato: ") + m_xml.errorString());
    return false;
}

} // namespace vespo
