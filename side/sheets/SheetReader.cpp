/*
 * Picks a reader for a spreadsheet file by its lowercased extension and returns it opened, or null
 * with a reason in Italian. Password-protected .xlsx and .ods files are caught here by the
 * compound-document signature before the zip readers try them.
 */
#include "SheetReader.h"

#include <QFile>
#include <QFileInfo>

#include "CsvSheetReader.h"
#include "OdsSheetReader.h"
#include "XlsSheetReader.h"
#include "XlsxSheetReader.h"

namespace vespo {

namespace {

// Office files saved with a password are wrapped in a compound document, the
// container of the old .xls, whatever their extension.
bool compoundDocument(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened, or is shorter than 8 bytes, never matches the signature.
    return file.open(QIODevice::ReadOnly) && file.read(8) == QByteArray::fromHex("d0cf11e0a1b11ae1");
}

} // namespace

std::unique_ptr<SheetReader> SheetReader::open(const QString& path, int columns, QString* error)
{
    QString reason;
    std::unique_ptr<SheetReader> reader;
    // Lowercased, so "Dati.XLSX" is dispatched as "xlsx".
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (!QFileInfo(path).isFile())
        reason = QStringLiteral("il file non esiste");
    else if (suffix == QLatin1String("xls"))
        reader = XlsSheetReader::open(path, columns, &reason);
    else if ((suffix == QLatin1String("xlsx") || suffix == QLatin1String("ods")) && compoundDocument(path))
        reason = QStringLiteral("il file è protetto da password");
    else if (suffix == QLatin1String("xlsx"))
        reader = XlsxSheetReader::open(path, columns, &reason);
    else if (suffix == QLatin1String("ods"))
        reader = OdsSheetReader::open(path, columns, &reason);
    else if (suffix == QLatin1String("csv"))
        reader = CsvSheetReader::open(path, columns, &reason);
    else
        reason = QStringLiteral("tipo di file non riconosciuto (.xls, .xlsx, .ods o .csv)");
    // The readers always write their reason into the local string, so a null error pointer is
    // checked only here.
    if (!reader && error)
        *error = reason;
    return reader;
}

QString SheetReader::fileFilter()
{
    return QStringLiteral("Fogli di calcolo (*.xls *.xlsx *.ods *.csv *.XLS *.XLSX *.ODS *.CSV);;"
                          "Excel (*.xls *.xlsx *.XLS *.XLSX);;OpenDocument (*.ods *.ODS);;CSV (*.csv *.CSV)");
}

} // namespace vespo
