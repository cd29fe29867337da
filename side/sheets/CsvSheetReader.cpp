/*
 * Reads a CSV file whole, decodes it with TextFile::decode and picks the separator from the first
 * line. next then parses one record per call, handling quoted cells. It fills at most columns()
 * cells and skips records whose cells are all blank.
 */
#include "CsvSheetReader.h"

#include <QFile>

#include "TextFile.h"

namespace vespo {

std::unique_ptr<SheetReader> CsvSheetReader::open(const QString& path, int columns, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("il file non si può aprire");
        return nullptr;
    }
    std::unique_ptr<CsvSheetReader> reader(new CsvSheetReader(columns));
    const QByteArray bytes = file.readAll();
    // A read error after a successful open is reported separately from an open failure.
    if (file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("il file non si può leggere");
        return nullptr;
    }
    reader->m_text = TextFile::decode(bytes);
    const qsizetype lineEnd = reader->m_text.indexOf(QLatin1Char('\n'));
    const QStringView firstLine =
        QStringView(reader->m_text).left(lineEnd < 0 ? reader->m_text.size() : lineEnd);
    // A first line with a comma and no semicolon switches to ','; otherwise m_separator is left as
    // it is.
    if (!firstLine.contains(QLatin1Char(';')) && firstLine.contains(QLatin1Char(',')))
        reader->m_separator = QLatin1Char(',');
    return reader;
}

bool CsvSheetReader::next(Row& row)
{
    const qsizetype size = m_text.size();
    while (m_pos < size) {
        QVariantList cells = emptyCells();
        bool any = false;
        int column = 0;
        QString cell;
        bool quoted = false;
        bool wasQuoted = false;
        const auto endCell = [&] {
            // Cells past columns() are dropped. An unquoted empty cell keeps the value from
            // emptyCells(), while a quoted one ("") stores an empty text.
            if (column < columns() && (wasQuoted || !cell.isEmpty())) {
                cells[column] = cell;
                any = any || !cell.trimmed().isEmpty();
            }
            ++column;
            cell.clear();
            wasQuoted = false;
        };
        ++m_line;
        while (m_pos < size) {
            const QChar c = m_text[m_pos++];
            // Inside quotes, separators and newlines are part of the cell, so one record can span
            // several lines while m_line counts it once. A doubled quote gives one quote: "a""b"
            // gives a"b.
            if (quoted) {
                if (c != QLatin1Char('"'))
                    cell += c;
                else if (m_pos < size && m_text[m_pos] == QLatin1Char('"'))
                    cell += m_text[m_pos++];
                else
                    quoted = false;
            } else if (c == QLatin1Char('"') && cell.isEmpty()) {
                // A quote opens quoting only at the start of a cell. Later in the cell it is kept
                // as a literal character.
                quoted = wasQuoted = true;
            } else if (c == m_separator) {
                endCell();
            } else if (c == QLatin1Char('\n')) {
                break;
            } else if (c != QLatin1Char('\r')) {
                cell += c;
            }
        }
        endCell();
        // A blank record is skipped, but m_line has already counted it, so the next row's number
        // includes it.
        if (any) {
            row.number = m_line;
            row.cells = std::move(cells);
            return true;
        }
    }
    return false;
}

} // namespace vespo
