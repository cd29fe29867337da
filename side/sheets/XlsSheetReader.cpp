#include "XlsSheetReader.h"

#include <QDate>
#include <QDateTime>
#include <QFile>

#include <freexl.h>

namespace vespo {

XlsSheetReader::~XlsSheetReader()
{
    if (m_handle)
        freexl_close(m_handle);
}

std::unique_ptr<SheetReader> XlsSheetReader::open(const QString& path, int columns, QString* error)
{
    std::unique_ptr<XlsSheetReader> reader(new XlsSheetReader(columns));
    // The handle is written straight into the reader, so the destructor closes it whenever freexl
    // set one, including on the early returns below.
    const int opened = freexl_open(QFile::encodeName(path).constData(), &reader->m_handle);
    if (opened != FREEXL_OK) {
        // freexl wants its handle closed even after a failed open.
        *error = opened == FREEXL_FILE_NOT_FOUND ? QStringLiteral("il file non si può aprire")
                                                 : QStringLiteral("il file non è un foglio Excel leggibile");
        return nullptr;
    }
    unsigned int info = 0;
    if (freexl_get_info(reader->m_handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
        info == FREEXL_BIFF_OBFUSCATED) {
        *error = QStringLiteral("il file è protetto da password");
        return nullptr;
    }
    if (freexl_get_info(reader->m_handle, FREEXL_BIFF_SHEET_COUNT, &info) != FREEXL_OK || info == 0 ||
        freexl_select_active_worksheet(reader->m_handle, 0) != FREEXL_OK) {
        *error = QStringLiteral("il file non contiene fogli");
        return nullptr;
    }
    if (freexl_worksheet_dimensions(reader->m_handle, &reader->m_rows, &reader->m_sheetColumns) !=
        FREEXL_OK) {
        *error = QStringLiteral("il primo foglio non si può leggere");
        return nullptr;
    }
    return reader;
}

bool XlsSheetReader::next(Row& row)
{
    // Computed once per call; columns beyond the sheet's own width are never queried and stay
    // empty.
    const unsigned short width = static_cast<unsigned short>(std::min<int>(columns(), m_sheetColumns));
    while (m_row < m_rows) {
        // m_row moves on before the cells are read, so a call after a failure resumes at the
        // following row.
        const unsigned int r = m_row++;
        QVariantList cells = emptyCells();
        bool any = false;
        for (unsigned short c = 0; c < width; ++c) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(m_handle, r, c, &value) != FREEXL_OK)
                return fail(QStringLiteral("il foglio non si può leggere alla riga ") +
                            QString::number(r + 1));
            switch (value.type) {
            case FREEXL_CELL_INT:
                // Whole numbers become doubles, so every number reaches callers as a double.
                cells[c] = double(value.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                cells[c] = value.value.double_value;
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            // Times of day are kept as freexl's text.
            case FREEXL_CELL_TIME:
                cells[c] = QString::fromUtf8(value.value.text_value);
                break;
            case FREEXL_CELL_DATE:
                // freexl gives dates as ISO text, read here as a QDate; date-times come as
                // "yyyy-MM-dd HH:mm:ss".
                cells[c] = QDate::fromString(QString::fromLatin1(value.value.text_value), Qt::ISODate);
                break;
            case FREEXL_CELL_DATETIME:
                cells[c] = QDateTime::fromString(QString::fromLatin1(value.value.text_value),
                                                 QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                break;
            default:
                // Empty and unknown cells leave their slot empty and do not set any.
                continue;
            }
            any = true;
        }
        if (any) {
            // r counts from 0, so the sheet's first row is number 1.
            row.number = int(r) + 1;
            row.cells = std::move(cells);
            return true;
        }
    }
    return false;
}

} // namespace vespo
