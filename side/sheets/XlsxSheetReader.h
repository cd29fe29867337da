#pragma once

#include <memory>

#include <QList>
#include <QStringList>
#include <QXmlStreamReader>

#include "SheetReader.h"

class QuaZip;
class QuaZipFile;

namespace vespo {

// .xlsx workbooks (Office Open XML): the first sheet of the workbook is read as a
// stream from the zip, with the shared strings and the cell styles (which tell the
// numbers that are dates) read first.
class XlsxSheetReader : public SheetReader
{
  public:
    ~XlsxSheetReader() override;

    static std::unique_ptr<SheetReader> open(const QString& path, int columns, QString* error);

    bool next(Row& row) override;

  private:
    explicit XlsxSheetReader(int columns);

    // The part of the zip as text; false when it is missing or unreadable.
    bool readPart(const QString& name, QByteArray* content) const;
    bool readWorkbook(QString* sheetPart, QString* error);
    bool readSharedStrings(QString* error);
    bool readStyles(QString* error);
    // The kinds of cell by their "t" attribute.
    enum class CellType
    {
        Number, // none, or "n"
        Shared, // "s": an index into the shared strings
        Text,   // "str", "inlineStr", "e"
        Date,   // "d": ISO text
        Other,  // "b" and the unknown: read as a number, never as a date
    };
    static CellType cellType(QStringView type);
    QVariant cellValue(CellType type, int style, QStringView value) const;

    std::unique_ptr<QuaZip> m_zip;
    std::unique_ptr<QuaZipFile> m_sheet;
    QXmlStreamReader m_xml;
    QStringList m_strings;
    QList<bool> m_dateStyles; // per cell style: numbers shown as dates
    bool m_1904 = false;
    int m_lastRow = 0;
    QString m_value; // the text of the cell being read, its room kept from cell to cell
};

} // namespace vespo
