/*
 * Imports the operations of one bank account for one request from a spreadsheet. walk reads the
 * rows from row 2 on and checks each one. It hands either a filled AccountTransaction or the
 * reasons the row was refused to a callback, which may stop it. read runs walk once to record the
 * accepted and refused row numbers. store runs it again inside one writing transaction, requires
 * the same rows in the same order, and inserts the accepted ones with consecutive numbers. log
 * turns a Sheet and an optional Result into report lines, which writeLog saves.
 */
#include "TransactionImport.h"

#include <cmath>

#include <QDir>
#include <QHash>
#include <QSaveFile>

#include "AccountTransactionRepository.h"
#include "AnswerRows.h"
#include "CodeLookup.h"
#include "Conversions.h"
#include "Database.h"
#include "DateCheck.h"
#include "RecordValues.h"
#include "Schema.h"
#include "SheetReader.h"
#include "TextFile.h"

namespace vespo {

namespace {

enum Cell
{
    A_Registration,
    B_Value,
    C_Kind,
    D_Amount,
    E_Currency,
    F_Description,
    G_ExecutorCode,
    H_ExecutorFirstName,
    I_ExecutorSurname
};

// A cell as the rows read it: its text in the Italian form (a true date as
// dd/mm/yyyy, a number with the decimal comma), trimmed and upper-cased.
QString cellText(const QVariant& cell)
{
    switch (cell.typeId()) {
    case QMetaType::UnknownType:
        return QString();
    case QMetaType::QString:
        return cell.toString().trimmed().toUpper();
    case QMetaType::QDate: {
        // Built by hand: the sheets of the banks hold a true date or two on every row.
        const QDate date = cell.toDate();
        const int year = date.year();
        const auto two = [](int n) { return QString::number(n).rightJustified(2, QLatin1Char('0')); };
        // Years outside 0 to 9999 take this slower path, because the fixed ten-character form
        // below holds only four year digits.
        if (year < 0 || year > 9999)
            return two(date.day()) + QLatin1Char('/') + two(date.month()) + QLatin1Char('/') +
                   QString::number(year).rightJustified(4, QLatin1Char('0'));
        // digit keeps the last decimal digit. For 5 March 2024 the array reads 0,5,/,0,3,/,2,0,2,4
        // (2024/100 is 20, whose last digit is 0), giving "05/03/2024".
        const auto digit = [](int n) { return char16_t(u'0' + n % 10); };
        const char16_t text[10] = {digit(date.day() / 10),   digit(date.day()),  u'/',
                                   digit(date.month() / 10), digit(date.month()), u'/',
                                   digit(year / 1000),       digit(year / 100),  digit(year / 10),
                                   digit(year)};
        // QChar is one UTF-16 code unit, the same size as char16_t, so the array is read as ten
        // QChars.
        return QString(reinterpret_cast<const QChar*>(text), 10);
    }
    default:
        return conv::toText(cell).trimmed().toUpper();
    }
}

// A signed amount: a number cell as it is; text with a decimal comma
// ("-1.234,5") or, without a comma, a decimal point ("-150.5").
std::optional<double> amountOf(const QVariant& cell, const QString& text)
{
    // A number cell is used directly; infinity and NaN are refused.
    if (cell.typeId() == QMetaType::Double)
        return std::isfinite(cell.toDouble()) ? std::optional<double>(cell.toDouble()) : std::nullopt;
    if (text.contains(QLatin1Char(',')) || text.count(QLatin1Char('.')) > 1)
        return conv::parseNumber(text);
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// "dd/mm/yyyy" as checked by DateCheck, at midnight. In UTC, which has no
// daylight-saving rules to look up: the date is bound by its fields, and a local
// time costs a time-zone conversion each way on every row of a large sheet.
QDateTime dateOf(const QString& checked)
{
    // The fields are read by position from dd/mm/yyyy: day at 0, month at 3, year at 6. So
    // "05/03/2024" gives 2024-03-05 00:00 UTC.
    return QDateTime(QDate(conv::digitsAt(checked, 6, 4), conv::digitsAt(checked, 3, 2),
                           conv::digitsAt(checked, 0, 2)),
                     QTime(0, 0), Qt::UTC);
}

// The widest text each column takes, from the schema.
int widthOf(const QString& column)
{
    const vespo::Column* c = Schema::table(AccountTransaction::table()).column(column);
    // Gives 0 for a column missing from the schema or not of text type; walk checks length only
    // for widths above 0.
    return c && c->type == ColumnType::Text ? c->width : 0;
}

} // namespace

TransactionImport::TransactionImport(Database& db, Context context) : m_db(db), m_context(std::move(context))
{
}

// Returns the reader's error text, or empty, and sets lastRow to the last data row reached, or 1
// when there is none. The handler receives the row number, the transaction (null when refused) and
// the reasons, and returns false to stop the walk.
QString TransactionImport::walk(const QString& path, int* lastRow, const RowHandler& handle) const
{
    QString error;
    std::unique_ptr<SheetReader> reader = SheetReader::open(path, columns, &error);
    if (!reader)
        return error;

    const CodeLookup lookup(m_db);
    // Caches whether each kind code is found in Indagini, so each distinct code costs one lookup
    // per walk.
    QHash<QString, bool> knownKinds;
    const struct
    {
        const char* column;
        int cell;
        const char* name;
    } widths[] = {{"CODICE_INDAGINE", C_Kind, "Codice"},
                  {"DIVISA", E_Currency, "Divisa"},
                  {"DESCRIZIONE", F_Description, "Descrizione"},
                  {"CF_ESECUTORE", G_ExecutorCode, "Codice fiscale esecutore"},
                  {"NOME_ESECUTORE", H_ExecutorFirstName, "Nome esecutore"},
                  {"COGNOME_ESECUTORE", I_ExecutorSurname, "Cognome esecutore"}};
    // Cells with no entry in widths keep 0 and are never length-checked.
    int widthOfCell[columns] = {};
    for (const auto& w : widths)
        widthOfCell[w.cell] = widthOf(QString::fromLatin1(w.column));

    // One transaction object serves every row. The context fields are set once here, and each
    // accepted row overwrites all the others before the handler sees it.
    AccountTransaction t;
    t.request = m_context.request;
    t.fiscalCode = m_context.fiscalCode;
    t.vatNumber = m_context.vatNumber;
    t.account = m_context.account;

    SheetReader::Row row;
    // The next row number the sheet must hold; row 1 is the heading. With rows 2, 3 and 5 the walk
    // stops at 5, leaving lastRow at 3.
    int expected = 2;
    bool stopped = false;
    while (!stopped && reader->next(row)) {
        if (row.number < expected)
            continue; // the heading
        // A row without cells before it: its column A is empty.
        if (row.number > expected)
            break;
        // A number in column D is taken as it is; its text is needed only to
        // tell why it was refused.
        const bool numberAmount = row.cells[D_Amount].typeId() == QMetaType::Double;
        // When D holds a number, its text stays empty here and is built only if the amount is
        // refused.
        QString text[columns];
        for (int i = 0; i < columns; ++i)
            if (i != D_Amount || !numberAmount)
                text[i] = cellText(row.cells[i]);
        if (text[A_Registration].isEmpty())
            break;
        // Counted before the checks, so refused rows also advance expected and count towards
        // lastRow.
        ++expected;

        // Every check runs, so one row can collect several reasons at once.
        QStringList failed;
        const DateCheck::Outcome registration = DateCheck::check(text[A_Registration]);
        if (registration.result != DateCheck::Result::Valid)
            failed << QStringLiteral("Data REGISTRAZIONE operazione non valida");
        const DateCheck::Outcome value = DateCheck::check(text[B_Value]);
        if (value.result != DateCheck::Result::Valid)
            failed << QStringLiteral("Data VALUTA operazione non valida");
        if (text[C_Kind].isEmpty()) {
            failed << QStringLiteral("Codice Rapporto non valido");
        } else {
            auto known = knownKinds.find(text[C_Kind]);
            if (known == knownKinds.end())
                known = knownKinds.insert(
                    text[C_Kind], !lookup.description(CodeLookup::Table::Indagini, text[C_Kind]).isEmpty());
            if (!*known)
                failed << QStringLiteral("Codice Rapporto non trovato in tabella rapporti");
        }
        if (text[F_Description].isEmpty())
            failed << QStringLiteral("Descrizione operazione non valida");
        std::optional<double> amount;
        // An empty D gives "Importo non valido". Text that amountOf cannot read gives "Importo non
        // numerico" followed by the cell's text, for example "ABC".
        if (!numberAmount && text[D_Amount].isEmpty())
            failed << QStringLiteral("Importo non valido");
        else if (!(amount = amountOf(row.cells[D_Amount], text[D_Amount])))
            failed << QStringLiteral("Importo non numerico: ") + cellText(row.cells[D_Amount]);

        // Defaults go in before the width check, so executor values from the context that are too
        // long also refuse the row.
        if (text[E_Currency].isEmpty())
            text[E_Currency] = QStringLiteral("EUR");
        if (text[G_ExecutorCode].isEmpty())
            text[G_ExecutorCode] = m_context.executorFiscalCode;
        if (text[H_ExecutorFirstName].isEmpty())
            text[H_ExecutorFirstName] = m_context.executorFirstName;
        if (text[I_ExecutorSurname].isEmpty())
            text[I_ExecutorSurname] = m_context.executorSurname;
        for (const auto& w : widths)
            if (widthOfCell[w.cell] > 0 && text[w.cell].size() > widthOfCell[w.cell])
                failed << QStringLiteral("%1: testo troppo lungo (al massimo %2 caratteri)")
                              .arg(QString::fromLatin1(w.name))
                              .arg(widthOfCell[w.cell]);

        if (!failed.isEmpty()) {
            // A refused row passes null; a false return ends the walk after this row.
            stopped = !handle(row.number, nullptr, failed);
            continue;
        }
        t.bookingDate = dateOf(registration.date);
        t.valueDate = dateOf(value.date);
        t.kind = text[C_Kind];
        // The sign is kept apart from the magnitude: -150.5 stores "-" and 150.5, and zero counts
        // as "+".
        t.sign = *amount < 0 ? QStringLiteral("-") : QStringLiteral("+");
        t.amount = std::fabs(*amount);
        t.currency = text[E_Currency];
        t.description = text[F_Description];
        t.executorFiscalCode = text[G_ExecutorCode];
        t.executorFirstName = text[H_ExecutorFirstName];
        t.executorSurname = text[I_ExecutorSurname];
        stopped = !handle(row.number, &t, {});
    }
    *lastRow = expected - 1;
    // The reader's error is returned even when rows were already handled.
    return reader->error();
}

TransactionImport::Sheet TransactionImport::read(const QString& path) const
{
    Sheet sheet;
    sheet.path = path;
    // This handler never stops the walk, so every row up to the end is classified.
    sheet.error =
        walk(path, &sheet.lastRow, [&](int row, const AccountTransaction* t, const QStringList& reasons) {
            if (t)
                sheet.rowNumbers << row;
            else
                sheet.refused << Refusal{row, reasons};
            return true;
        });
    // On a reader error the partial lists are dropped and lastRow is reset to 1, so no row of a
    // broken file is reported as accepted.
    if (!sheet.error.isEmpty()) {
        sheet.lastRow = 1;
        sheet.rowNumbers.clear();
        sheet.refused.clear();
    }
    return sheet;
}

TransactionImport::Result TransactionImport::store(const Sheet& sheet, Mode mode, const Progress& progress)
{
    Result result;
    if (!sheet.ok()) {
        result.error = DbError{QString(), sheet.error};
        return result;
    }
    // The Replace deletion and all inserts run in this one transaction, which is committed only at
    // the end, when no step has failed.
    Transaction transaction(m_db, Transaction::Kind::Writing);
    if (transaction.error()) {
        result.error = transaction.error();
        return result;
    }
    // Replace first removes every stored operation of this request and account.
    if (mode == Mode::Replace) {
        AnswerRows rows(m_db, AccountTransaction::table(), records::columnsOf<AccountTransaction>());
        if (auto error = rows.remove({QStringLiteral("CODICE_UNIVOCO"), QStringLiteral("NUMERO_RAPPORTO")},
                                     {m_context.request, m_context.account})) {
            result.error = error;
            return result;
        }
    }

    // The sheet is read again rather than kept, so a large one is never held whole.
    // The first row takes the account's next number through the repository, which
    // also holds the account's numbering lock and the request row until this
    // transaction ends; so the rows after it take the numbers that follow with one
    // prepared insert, without asking for the highest number at every row.
    qsizetype index = 0;
    qsizetype refusedIndex = 0;
    int first = 0;
    Statement insert;
    // changed records the mismatch error and returns false, which stops the walk.
    const auto changed = [&] {
        result.error = DbError{QString(), QStringLiteral("il file è cambiato dopo il controllo delle righe")};
        return false;
    };
    int lastRow = 1;
    const QString error =
        walk(sheet.path, &lastRow, [&](int row, const AccountTransaction* t, const QStringList&) {
            // Refused rows come again in the same order, and pass by.
            if (!t)
                return (refusedIndex < sheet.refused.size() && sheet.refused[refusedIndex++].row == row) ||
                       changed();
            // Accepted rows must match sheet.rowNumbers one by one; an extra, missing or moved row
            // means the file differs from what read saw.
            if (index >= sheet.rowNumbers.size() || sheet.rowNumbers[index] != row)
                return changed();
            if (index == 0) {
                // The first row goes through the repository, which assigns the next number, and
                // the insert is prepared only after it. RequestMissing means the request row is no
                // longer there.
                const ProgressiveNumber::Result added = AccountTransactionRepository(m_db).add(*t);
                if (added.status == ProgressiveNumber::Status::RequestMissing) {
                    result.error = DbError{QString(), QStringLiteral("l'indagine ") + m_context.request +
                                                          QStringLiteral(" non è più registrata")};
                    return false;
                }
                if (added.status != ProgressiveNumber::Status::Added) {
                    result.error =
                        added.error.value_or(DbError{QString(), QStringLiteral("numerazione non riuscita")});
                    return false;
                }
                first = added.number;
                insert = m_db.prepareInsert(AccountTransaction::table());
            } else {
                AccountTransaction numbered = *t;
                // Later rows count on from the first: with first 41, the third accepted row (index
                // 2) gets 43.
                numbered.number = first + int(index);
                if (!insert.exec(records::valuesOf(numbered))) {
                    result.error = insert.error();
                    return false;
                }
            }
            ++index;
            // progress receives the current row and the last row found by read.
            if (progress)
                progress(row, sheet.lastRow);
            return true;
        });
    // A reader error is recorded only when no earlier error was set.
    if (!result.error && !error.isEmpty())
        result.error = DbError{QString(), error};
    // After a complete walk, fewer accepted rows than read found, or a different last row, also
    // mean the file has changed.
    if (!result.error && (index != sheet.rowNumbers.size() || lastRow != sheet.lastRow))
        changed();
    if (result.error)
        return result;
    if (auto commitError = transaction.commit()) {
        result.error = commitError;
        return result;
    }
    // stored counts every accepted row inserted, the first one included.
    result.stored = int(index);
    return result;
}

// Builds a header with the account, the input path and the date, then one entry per data row, then
// a totals line. An absent result means storing was not attempted, and notStored then gives the
// reason.
QStringList TransactionImport::log(const Sheet& sheet, const std::optional<Result>& result,
                                   const QString& notStored, const QDate& today) const
{
    QStringList lines{QStringLiteral(" "),
                      QStringLiteral("IMPORT OPERAZIONI PER RAPPORTO: ") + m_context.account +
                          QLatin1Char(' ') + m_context.accountDescription,
                      QStringLiteral(" "),
                      QStringLiteral("Archivio di input: ") + QDir::toNativeSeparators(sheet.path),
                      QStringLiteral("Data : ") + today.toString(QStringLiteral("dd/MM/yyyy")),
                      QStringLiteral(" ")};
    if (!sheet.ok()) {
        lines << QStringLiteral("File non leggibile: ") + sheet.error;
        return lines;
    }
    const bool stored = result && !result->error;
    qsizetype accepted = 0;
    qsizetype refused = 0;
    // Both lists hold row numbers in ascending order, so one pass over rows 2 to lastRow advances
    // whichever index matches the row.
    for (int n = 2; n <= sheet.lastRow; ++n) {
        lines << QStringLiteral(" ");
        const QString row = QStringLiteral("RIGA ") + QString::number(n) + QStringLiteral("- : ");
        if (refused < sheet.refused.size() && sheet.refused[refused].row == n) {
            for (const QString& reason : sheet.refused[refused].reasons)
                lines << QStringLiteral("Riga") + QString::number(n) + reason;
            lines << row + QStringLiteral("scartata");
            ++refused;
        } else if (accepted < sheet.rowNumbers.size() && sheet.rowNumbers[accepted] == n) {
            // Accepted rows read "importata correttamente" only when the store succeeded, and "non
            // importata" otherwise.
            lines << row + (stored ? QStringLiteral("importata correttamente")
                                   : QStringLiteral("non importata"));
            ++accepted;
        }
    }
    lines << QStringLiteral(" ");
    if (stored)
        lines << QStringLiteral("Operazioni importate: %1, righe scartate: %2")
                     .arg(result->stored)
                     .arg(sheet.refused.size());
    else
        lines << QStringLiteral("Nessuna operazione importata: ") +
                     (result && result->error ? result->error->describe() : notStored);
    return lines;
}

QString TransactionImport::writeLog(const QString& path, const QStringList& lines)
{
    // QSaveFile leaves any earlier log untouched unless commit succeeds; an error comes back as
    // text, and success as empty text.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    file.write(TextFile::encode1252(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    if (!file.commit())
        return file.errorString();
    return {};
}

QString TransactionImport::logPath(const QString& home, const QString& request)
{
    // Request R1, for example, gives IMPORT_OPERAZIONI_R1.LOG in the home folder.
    return QDir(home).filePath(QStringLiteral("IMPORT_OPERAZIONI_") + request + QStringLiteral(".LOG"));
}

QString TransactionImport::refusalLine(const Refusal& refusal)
{
    // Row 5 with reasons A and B, for example, gives "Riga 5: A; B".
    return QStringLiteral("Riga ") + QString::number(refusal.row) + QStringLiteral(": ") +
           refusal.reasons.join(QStringLiteral("; "));
}

} // namespace vespo
