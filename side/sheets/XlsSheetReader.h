#pragma once

#include "SheetReader.h"

namespace vespo {

// .xls workbooks (Excel 97-2003, BIFF) through freexl, which loads the file whole.
class XlsSheetReader : public SheetReader
{
  public:
    ~XlsSheetReader() override;

    static std::unique_ptr<SheetReader> open(const QString& path, int columns, QString* error);

    bool next(Row& row) override;

  private:
    explicit XlsSheetReader(int columns) : SheetReader(columns) {}

    const void* m_handle = nullptr;
    unsigned int m_rows = 0;
    unsigned short m_sheetColumns = 0;
    unsigned int m_row = 0;
};

} // namespace vespo
