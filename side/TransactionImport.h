#pragma once

#include <functional>
#include <optional>

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include "AccountTransaction.h"
#include "DbError.h"

namespace vespo {

class Database;

// Imports the transactions of one account from the first worksheet of a
// spreadsheet. Row 1 is a heading; the data ends at the first row whose column A is
// empty. Columns A to I: registration date, value date, type code, signed amount,
// currency, description, executor's fiscal code, first name and surname. Texts
// are trimmed and upper-cased.
//
// The rows are read and checked first; only the rows that pass are stored, all in
// one transaction with the removal of replace mode, so an import is stored whole or
// not at all.
class TransactionImport
{
  public:
    // The account the rows go to and the executor of the rows that name none.
    struct Context
    {
        QString request;
        QString fiscalCode;
        QString vatNumber;
        QString account;
        QString accountDescription;
        QString executorFiscalCode;
        QString executorFirstName;
        QString executorSurname;
    };

    enum class Mode
    {
        Add,     // after the account's transactions
        Replace, // instead of the transactions of the account, whatever their subject
    };

    struct Refusal
    {
        int row = 0;
        QStringList reasons;
    };

    // What reading the file gave.
    struct Sheet
    {
        QString path;
        QString error;         // the file could not be read: why (nothing else is set)
        int lastRow = 1;       // the last data row; 1 when row 2 is already empty
        QList<int> rowNumbers; // the rows that passed the checks
        QList<Refusal> refused;

        bool ok() const { return error.isEmpty(); }
    };

    struct Result
    {
        int stored = 0;
        std::optional<DbError> error; // nothing was stored
    };

    // The row just stored and the last row of the sheet.
    using Progress = std::function<void(int row, int lastRow)>;

    TransactionImport(Database& db, Context context);

    // Reads and checks every row; nothing is kept of the rows that passed but their number.
    Sheet read(const QString& path) const;
    // Stores the rows that passed, read again from the file, numbered after the
    // account's highest number. A file changed since read() stores nothing.
    Result store(const Sheet& sheet, Mode mode, const Progress& progress = {});

    // The log of an import: its heading, a block per row with the checks that failed
    // and whether the row was imported, and the outcome. A stored result says the
    // accepted rows were imported; without one, the import was not stored and
    // notStored says why.
    QStringList log(const Sheet& sheet, const std::optional<Result>& result, const QString& notStored,
                    const QDate& today) const;
    // Writes the log lines as a Windows text file; an error text when it could not.
    static QString writeLog(const QString& path, const QStringList& lines);
    // "IMPORT_OPERAZIONI_<code>.LOG" in the program folder.
    static QString logPath(const QString& home, const QString& request);

    // Log and message texts of a refused row: "Riga 5: ..." joined by "; ".
    static QString refusalLine(const Refusal& refusal);

    static constexpr int columns = 9;

  private:
    // Called for each data row with its transaction, or without one and with the
    // checks it failed; false stops the reading.
    using RowHandler =
        std::function<bool(int row, const AccountTransaction* transaction, const QStringList& failed)>;
    // Reads and checks the data rows of the file; the reader's error, or empty.
    QString walk(const QString& path, int* lastRow, const RowHandler& handle) const;

    Database& m_db;
    Context m_context;
};

} // namespace vespo
