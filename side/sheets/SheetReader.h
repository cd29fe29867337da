#pragma once

#include <memory>

#include <QString>
#include <QVariantList>

namespace vespo {

// Reads the rows of the first worksheet of a spreadsheet file, one at a time, from
// row 1. A cell is QVariant() when empty, a QString for text, a double for a number
// and a QDate or QDateTime for a true date value; only the first columns asked for
// are read.
class SheetReader
{
  public:
    struct Row
    {
        int number = 0; // 1 for the first row of the sheet; rows without cells are skipped
        QVariantList cells;
    };

    virtual ~SheetReader() = default;

    // The next row that holds a cell; false at the end of the sheet or on an error.
    virtual bool next(Row& row) = 0;
    // Empty unless the file could not be read; then the reason, in Italian.
    const QString& error() const { return m_error; }

    // The reader for the file's kind (by its extension: .xls, .xlsx, .ods, .csv),
    // opened on its first worksheet; null with the reason when it cannot be read.
    static std::unique_ptr<SheetReader> open(const QString& path, int columns, QString* error);
    // The filter of the file dialogs, every kind it reads.
    static QString fileFilter();

  protected:
    explicit SheetReader(int columns) : m_columns(columns) {}
    bool fail(const QString& error)
    {
        m_error = error;
        return false;
    }
    // The cells of a row, each empty.
    QVariantList emptyCells() const { return QVariantList(m_columns); }
    int columns() const { return m_columns; }

  private:
    int m_columns;
    QString m_error;
};

} // namespace vespo
