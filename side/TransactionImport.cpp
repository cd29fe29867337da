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
    return conv::toText(cell).trimmed().toUpper();
}

// A signed amount: a number cell as it is; text with a decimal comma
// ("-1.234,5") or, without a comma, a decimal point ("-150.5").
std::optional<double> amountOf(const QVariant& cell, const QString& text)
{
    if (cell.typeId() == QMetaType::Double)
        return std::isfinite(cell.toDouble()) ? std::optional<double>(cell.toDouble()) : std::nullopt;
    if (text.contains(QLatin1Char(',')) || text.count(QLatin1Char('.')) > 1)
        return conv::parseNumber(text);
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// The widest text each column takes, from the schema.
int widthOf(const QString& column)
{
    const vespo::Column* c = Schema::table(AccountTransaction::table()).column(column);
    return c && c->type == ColumnType::Text ? c->width : 0;
}

} // namespace

TransactionImport::TransactionImport(Database& db, Context context) : m_db(db), m_context(std::move(context))
{
}

TransactionImport::Sheet TransactionImport::read(const QString& path) const
{
    Sheet sheet;
    sheet.path = path;
    std::unique_ptr<SheetReader> reader = SheetReader::open(path, columns, &sheet.error);
    if (!reader)
        return sheet;

    const CodeLookup lookup(m_db);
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

    SheetReader::Row row;
    int expected = 2;
    while (reader->next(row)) {
        if (row.number < expected)
            continue; // the heading
        // A row without cells before it: its column A is empty.
        if (row.number > expected)
            break;
        QStringList text;
        for (const QVariant& cell : std::as_const(row.cells))
            text << cellText(cell);
        if (text[A_Registration].isEmpty())
            break;
        ++expected;

        AccountTransaction t;
        t.request = m_context.request;
        t.fiscalCode = m_context.fiscalCode;
        t.vatNumber = m_context.vatNumber;
        t.account = m_context.account;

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
        if (text[D_Amount].isEmpty())
            failed << QStringLiteral("Importo non valido");
        else if (!(amount = amountOf(row.cells[D_Amount], text[D_Amount])))
            failed << QStringLiteral("Importo non numerico: ") + text[D_Amount];

        if (text[E_Currency].isEmpty())
            text[E_Currency] = QStringLiteral("EUR");
        if (text[G_ExecutorCode].isEmpty())
            text[G_ExecutorCode] = m_context.executorFiscalCode;
        if (text[H_ExecutorFirstName].isEmpty())
            text[H_ExecutorFirstName] = m_context.executorFirstName;
        if (text[I_ExecutorSurname].isEmpty())
            text[I_ExecutorSurname] = m_context.executorSurname;
        for (const auto& w : widths) {
            const int width = widthOf(QString::fromLatin1(w.column));
            if (width > 0 && text[w.cell].size() > width)
                failed << QStringLiteral("%1: testo troppo lungo (al massimo %2 caratteri)")
                              .arg(QString::fromLatin1(w.name))
                              .arg(width);
        }

        if (!failed.isEmpty()) {
            sheet.refused << Refusal{row.number, failed};
            continue;
        }
        t.bookingDate = conv::toDate(registration.date);
        t.valueDate = conv::toDate(value.date);
        t.kind = text[C_Kind];
        t.sign = *amount < 0 ? QStringLiteral("-") : QStringLiteral("+");
        t.amount = std::fabs(*amount);
        t.currency = text[E_Currency];
        t.description = text[F_Description];
        t.executorFiscalCode = text[G_ExecutorCode];
        t.executorFirstName = text[H_ExecutorFirstName];
        t.executorSurname = text[I_ExecutorSurname];
        sheet.rows << t;
        sheet.rowNumbers << row.number;
    }
    if (!reader->error().isEmpty()) {
        const QString error = reader->error();
        sheet = Sheet();
        sheet.path = path;
        sheet.error = error;
        return sheet;
    }
    sheet.lastRow = expected - 1;
    return sheet;
}

TransactionImport::Result TransactionImport::store(const Sheet& sheet, Mode mode, const Progress& progress)
{
    Result result;
    Transaction transaction(m_db, Transaction::Kind::Writing);
    if (transaction.error()) {
        result.error = transaction.error();
        return result;
    }
    if (mode == Mode::Replace) {
        AnswerRows rows(m_db, AccountTransaction::table(), records::columnsOf<AccountTransaction>());
        if (auto error = rows.remove({QStringLiteral("CODICE_UNIVOCO"), QStringLiteral("NUMERO_RAPPORTO")},
                                     {m_context.request, m_context.account})) {
            result.error = error;
            return result;
        }
    }
    AccountTransactionRepository repository(m_db);
    for (qsizetype i = 0; i < sheet.rows.size(); ++i) {
        const ProgressiveNumber::Result added = repository.add(sheet.rows[i]);
        if (added.status == ProgressiveNumber::Status::RequestMissing) {
            result.error = DbError{QString(), QStringLiteral("l'indagine ") + m_context.request +
                                                  QStringLiteral(" non è più registrata")};
            return result;
        }
        if (added.status != ProgressiveNumber::Status::Added) {
            result.error = added.error;
            return result;
        }
        if (progress)
            progress(sheet.rowNumbers[i], sheet.lastRow);
    }
    if (auto error = transaction.commit()) {
        result.error = error;
        return result;
    }
    result.stored = int(sheet.rows.size());
    return result;
}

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
    for (int n = 2; n <= sheet.lastRow; ++n) {
        lines << QStringLiteral(" ");
        const QString row = QStringLiteral("RIGA ") + QString::number(n) + QStringLiteral("- : ");
        if (refused < sheet.refused.size() && sheet.refused[refused].row == n) {
            for (const QString& reason : sheet.refused[refused].reasons)
                lines << QStringLiteral("Riga") + QString::number(n) + reason;
            lines << row + QStringLiteral("scartata");
            ++refused;
        } else if (accepted < sheet.rowNumbers.size() && sheet.rowNumbers[accepted] == n) {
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
    return QDir(home).filePath(QStringLiteral("IMPORT_OPERAZIONI_") + request + QStringLiteral(".LOG"));
}

QString TransactionImport::refusalLine(const Refusal& refusal)
{
    return QStringLiteral("Riga ") + QString::number(refusal.row) + QStringLiteral(": ") +
           refusal.reasons.join(QStringLiteral("; "));
}

} // namespace vespo
