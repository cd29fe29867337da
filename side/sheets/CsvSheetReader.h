#pragma once

#include "SheetReader.h"

namespace vespo {

// .csv files: cells separated by semicolons (the Italian export) or commas (when
// the first line has no semicolon), optionally between double quotes; UTF-8 or
// Windows-1252. Every cell is text.
class CsvSheetReader : public SheetReader
{
  public:
    static std::unique_ptr<SheetReader> open(const QString& path, int columns, QString* error);

    bool next(Row& row) override;

  private:
    explicit CsvSheetReader(int columns) : SheetReader(columns) {}

    QString m_text;
    qsizetype m_pos = 0;
    QChar m_separator = QLatin1Char(';');
    int m_line = 0;
};

} // namespace vespo
