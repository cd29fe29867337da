#pragma once

#include <memory>

#include <QXmlStreamReader>

#include "SheetReader.h"

class QuaZip;
class QuaZipFile;

namespace vespo {

// .ods workbooks (OpenDocument): the first table of content.xml, read as a stream
// from the zip. Repeated rows and cells are expanded.
class OdsSheetReader : public SheetReader
{
  public:
    ~OdsSheetReader() override;

    static std::unique_ptr<SheetReader> open(const QString& path, int columns, QString* error);

    bool next(Row& row) override;

  private:
    explicit OdsSheetReader(int columns);

    // The value of the cell the reader stands on, leaving it at the cell's end.
    QVariant readCell();

    std::unique_ptr<QuaZip> m_zip;
    std::unique_ptr<QuaZipFile> m_content;
    QXmlStreamReader m_xml;
    bool m_inTable = false;
    bool m_tableDone = false;
    int m_rowNumber = 0; // the last row read
    Row m_repeated;      // a row with cells repeated over several rows
    int m_repeats = 0;
};

} // namespace vespo
