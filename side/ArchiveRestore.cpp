/*
 * Restores the request tables from a backup file, replacing their contents inside one write
 * transaction. run opens a BackupReader, checks the first line and calls restorePass. restorePass
 * may write a safety backup, empties the request tables, parses each line into a table and column
 * values, and inserts them. A line that cannot be parsed ends restoring for that pass, but the
 * file is still read to the end so every such line is collected. If acceptRefused agrees, a second
 * pass runs over the same reader, skipping those line numbers; settings lines are read but never
 * restored.
 */
#include "ArchiveRestore.h"

#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>

#include <QFile>
#include <QVarLengthArray>

#include <QHash>
#include <QSet>

#include "ArchiveBackup.h"
#include "BackupFormat.h"
#include "BackupReader.h"
#include "Database.h"
#include "RestoreLog.h"
#include "Schema.h"

namespace vespo {

namespace {

// Progress is reported when the line number is a multiple of this.
constexpr qint64 progressStep = 1000;

struct BackupTable
{
    const Table* table;
    // When true, this table's lines are inserted; it is true only for names listed by
    // Schema::requestTables.
    bool restored; // a request table; the settings are not restored
};

// The tables a backup holds, looked up once.
const QList<BackupTable>& backupTables()
{
    // Built once, on the first call, from ArchiveBackup::tables, so the tables recognised here are
    // the ones the backup writer emits.
    static const QList<BackupTable> tables = [] {
        QList<BackupTable> list;
        const QStringList requestTables = Schema::requestTables();
        for (const QString& name : ArchiveBackup::tables())
            list << BackupTable{&Schema::table(name), requestTables.contains(name)};
        return list;
    }();
    return tables;
}

const BackupTable* findTable(QStringView name)
{
    // A case-insensitive linear search, used for table names that are not plain ASCII.
    for (const BackupTable& t : backupTables())
        if (name.compare(t.table->name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// The value of one column from its text in the file; an invalid QVariant with why
// in error when the text does not fit the column.
QVariant columnValue(const Column& column, const QString& text, QString* error)
{
    switch (column.type) {
    case ColumnType::Text:
    case ColumnType::Memo:
        // A text column never gets a null value: null text becomes an empty string.
        return text.isNull() ? QStringLiteral("") : text;
    case ColumnType::Double: {
        // For number and date columns, blank text means null rather than an error.
        if (text.trimmed().isEmpty())
            return QVariant();
        if (const auto value = BackupFormat::parseDouble(text))
            return *value;
        *error = QStringLiteral("valore non numerico in ") + column.name + QStringLiteral(": ") + text;
        return QVariant();
    }
    case ColumnType::Integer: {
        if (text.trimmed().isEmpty())
            return QVariant();
        bool ok = false;
        // Surrounding spaces are allowed; anything toInt cannot read, including values beyond int
        // range, is refused.
        const int value = text.trimmed().toInt(&ok);
        if (ok)
            return value;
        *error = QStringLiteral("valore non intero in ") + column.name + QStringLiteral(": ") + text;
        return QVariant();
    }
    case ColumnType::DateTime: {
        if (text.trimmed().isEmpty())
            return QVariant();
        const QDateTime date = BackupFormat::parseDate(text);
        if (date.isValid())
            return date;
        *error = QStringLiteral("data non valida in ") + column.name + QStringLiteral(": ") + text;
        return QVariant();
    }
    }
    return QVariant();
}

// The separator as the line's bytes hold it.
QByteArrayView separatorBytes(bool unicode)
{
    // The UTF-8 form of the one-byte code-page separator is two bytes, 0xC2 then 0xA6.
    return unicode ? QByteArrayView("\xC2\xA6", 2) : QByteArrayView("\xA6", 1);
}

// The text of a value of the line: decoded, escapes undone.
QString decodeValue(QByteArrayView bytes, bool unicode)
{
    const QString text = unicode ? QString::fromUtf8(bytes) : BackupFormat::decode1252(bytes);
    // Escapes are undone only when the raw bytes contain the escape byte, which spares a second
    // pass over most values.
    return bytes.contains(char(BackupFormat::escape)) ? BackupFormat::unescaped(text) : text;
}

// The first value of a line (the request's code), for the log.
QString firstValueOf(QByteArrayView line, bool unicode)
{
    const QByteArrayView separator = separatorBytes(unicode);
    // The search starts past the separator that opens the line, so its first hit ends the table
    // name. For "<sep>T<sep>A<sep>B" the result is "A"; a line with no separator after the name
    // gives an empty string.
    const qsizetype start = line.indexOf(separator, separator.size());
    if (start < 0)
        return QString();
    const QByteArrayView rest = line.sliced(start + separator.size());
    const qsizetype end = rest.indexOf(separator);
    return decodeValue(end < 0 ? rest : rest.first(end), unicode);
}

bool isAsciiSpace(char c)
{
    // Space, plus codes 9 to 13: tab, line feed, vertical tab, form feed and carriage return.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Printable ASCII with no escape: such a value is read from its bytes as it is.
bool plainAscii(QByteArrayView bytes)
{
    // A byte at or above 0x80 needs decoding and an escape byte needs unescaping, so either one
    // sends the value down the general path.
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80 || c == char(BackupFormat::escape))
            return false;
    return true;
}

// columnValue for a value of plain ASCII bytes, without building its text.
QVariant plainColumnValue(const Column& column, const QByteArrayView original, QString* error)
{
    QByteArrayView bytes = original;
    // After trimming, a blank value is null, as in columnValue. parse never sends Text or Memo
    // columns here.
    while (!bytes.isEmpty() && isAsciiSpace(bytes.front()))
        bytes = bytes.sliced(1);
    while (!bytes.isEmpty() && isAsciiSpace(bytes.back()))
        bytes.chop(1);
    if (bytes.isEmpty())
        return QVariant();
    switch (column.type) {
    case ColumnType::Text:
    case ColumnType::Memo:
        break;
    case ColumnType::Double:
        if (const auto value = BackupFormat::parseDouble(bytes))
            return *value;
        break;
    case ColumnType::Integer: {
        // Up to nine digits with a sign; longer numbers go through the text.
        qsizetype i = bytes.front() == '-' || bytes.front() == '+' ? 1 : 0;
        if (bytes.size() - i > 9 || bytes.size() == i)
            break;
        int value = 0;
        for (; i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9'; ++i)
            value = value * 10 + (bytes[i] - '0');
        // Stopping before the end means a non-digit was found, which columnValue will then report.
        if (i == bytes.size())
            return bytes.front() == '-' ? -value : value;
        break;
    }
    case ColumnType::DateTime: {
        // The date forms are short: read from a copy widened on the stack.
        char16_t wide[40];
        if (bytes.size() > qsizetype(std::size(wide)))
            break;
        for (qsizetype i = 0; i < bytes.size(); ++i)
            wide[i] = char16_t(static_cast<unsigned char>(bytes[i]));
        const QDateTime date = BackupFormat::parseDate(QStringView(wide, bytes.size()));
        if (date.isValid())
            return date;
        break;
    }
    }
    // Every case not settled above takes the general path, which also fills error. The untrimmed
    // bytes are passed because columnValue trims them itself.
    return columnValue(column, QString::fromLatin1(original), error);
}

// The safety backup, written beside its name and put in place only when the
// restore is about to commit: a restore that does not happen leaves none.
class SafetyBackup
{
  public:
    explicit SafetyBackup(QString path) : m_path(std::move(path)) {}
    // Deletes the temporary file unless keep has moved it into place, so a pass that stops early
    // leaves no new safety file behind.
    ~SafetyBackup()
    {
        if (!m_written.isEmpty())
            QFile::remove(m_written);
    }
    // Copying is disabled so that two objects can never both delete the same file.
    SafetyBackup(const SafetyBackup&) = delete;
    SafetyBackup& operator=(const SafetyBackup&) = delete;

    std::optional<QString> write(const Database& db, const ArchiveBackup::Progress& progress)
    {
        // The backup goes to a temporary name; the file at m_path is not touched until keep.
        const QString temporary = m_path + QStringLiteral(".nuovo");
        const auto result = ArchiveBackup(db).write(temporary, progress);
        if (result.error)
            return result.error;
        m_written = temporary;
        return std::nullopt;
    }
    // Replaces any file of that name in one step.
    std::optional<QString> keep()
    {
        // If nothing was written, for example because no safety path was given, there is nothing
        // to keep and no error.
        if (m_written.isEmpty())
            return std::nullopt;
        std::error_code error;
        std::filesystem::rename(QFile::encodeName(m_written).toStdString(),
                                QFile::encodeName(m_path).toStdString(), error);
        if (error)
            return QStringLiteral("Impossibile rinominare ") + m_written + QStringLiteral(": ") +
                   QString::fromLocal8Bit(error.message());
        // Cleared so the destructor no longer removes the file that now sits at m_path.
        m_written.clear();
        return std::nullopt;
    }

  private:
    QString m_path;
    QString m_written;
};

} // namespace

ArchiveRestore::Line ArchiveRestore::parse(const QString& text)
{
    Line line;
    // The text is re-encoded to UTF-8 and parsed as a Unicode line.
    parse(text.toUtf8(), true, &line);
    return line;
}

void ArchiveRestore::parse(QByteArrayView bytes, bool unicode, Line* out)
{
    Line& line = *out;
    // The outputs are reset because restorePass reuses one Line for every line of the file.
    line.table = nullptr;
    line.firstValue.clear();
    line.tableName.clear();
    line.error.clear();
    line.skip = false;
    const QByteArrayView separator = separatorBytes(unicode);
    if (!bytes.startsWith(separator)) {
        const QString text = unicode ? QString::fromUtf8(bytes) : BackupFormat::decode1252(bytes);
        // A blank line is skipped silently. Any other line that lacks the leading separator is
        // refused, quoting its first 30 characters.
        if (QStringView(text).trimmed().isEmpty()) {
            line.skip = true;
            return;
        }
        line.firstValue = text.left(30);
        line.error = QStringLiteral("la riga non inizia con il separatore");
        return;
    }
    // The values after the separator that opens the line, the table name first.
    QVarLengthArray<QByteArrayView, 64> pieces;
    const char* const end = bytes.data() + bytes.size();
    // Splitting works on raw bytes with memchr. pieces holds views into bytes, so they stay valid
    // only as long as bytes does.
    for (const char* from = bytes.data() + separator.size();;) {
        // The separator's last byte (UTF-8 puts 0xC2 before it; there 0xA6 alone continues another character).
        const char* at = from;
        for (;;) {
            at = static_cast<const char*>(std::memchr(at, '\xA6', size_t(end - at)));
            // In UTF-8, an 0xA6 separates only when the byte before it, inside the current piece,
            // is 0xC2. Otherwise it belongs to some other character and the search moves on. In
            // the code page every 0xA6 separates.
            if (!at || !unicode || (at > from && at[-1] == '\xC2'))
                break;
            ++at;
        }
        const char* stop = !at ? end : unicode ? at - 1 : at;
        pieces.append(QByteArrayView(from, stop - from));
        if (!at)
            break;
        // The next piece starts after the 0xA6, so a separator at the very end of a line leaves
        // one empty last piece.
        from = at + 1;
    }
    const auto firstValue = [&] {
        return pieces.size() > 1 ? decodeValue(pieces[1], unicode) : QString();
    };
    const QByteArrayView name = pieces[0];
    const BackupTable* found = nullptr;
    // ASCII table names are matched against the known names without decoding, comparing lengths
    // first.
    if (plainAscii(name)) {
        const QLatin1StringView latin(name.data(), name.size());
        // The empty-archive marker is the name alone, with no values, and carries nothing to
        // restore.
        if (pieces.size() == 1 && latin == BackupFormat::emptyArchiveTable()) {
            line.tableName = BackupFormat::emptyArchiveTable();
            line.skip = true;
            return;
        }
        for (const BackupTable& t : backupTables())
            if (t.table->name.size() == latin.size() && t.table->name.compare(latin, Qt::CaseInsensitive) == 0) {
                found = &t;
                break;
            }
    } else {
        // A non-ASCII name is decoded so a refusal can quote it, and then matched through
        // findTable.
        line.tableName = unicode ? QString::fromUtf8(name) : BackupFormat::decode1252(name);
        found = findTable(line.tableName);
    }
    if (!found) {
        if (line.tableName.isEmpty())
            line.tableName = QString::fromLatin1(name);
        line.firstValue = firstValue();
        line.error = QStringLiteral("tabella sconosciuta");
        return;
    }
    const Table* table = found->table;
    line.tableName = table->name;
    // Lines of tables that are not restored, such as the settings table, are parsed no further and
    // skipped.
    if (!found->restored) {
        line.skip = true;
        return;
    }
    const qsizetype count = pieces.size() - 1;
    const qsizetype columns = table->columns.size();
    // A line with more values than columns is refused. Fewer values are accepted, leaving the
    // missing trailing columns null: 40 values for 42 columns leaves the last two null.
    if (count > columns) {
        line.firstValue = firstValue();
        line.error = QStringLiteral("%1 valori, la tabella ha %2 colonne").arg(count).arg(columns);
        return;
    }
    // The answer date of an unanswered request, and a receipt date never set.
    static const Table& general = Schema::table(QStringLiteral("A_DATIGENERALI"));
    // These lookups run once and are kept for every later call; the indexes are compared only for
    // lines of that table.
    static const int answerDate = general.columnIndex(QStringLiteral("DATA_RISPOSTA"));
    static const int receiptDate = general.columnIndex(QStringLiteral("INDAGINE_DATARIC"));
    const bool isGeneral = table == &general;
    line.values.resize(columns);
    for (qsizetype k = 0; k < columns; ++k) {
        const Column& column = table->columns[k];
        QVariant& value = line.values[k];
        if (k >= count) { // a file of a version with fewer columns
            value = QVariant();
            continue;
        }
        const QByteArrayView piece = pieces[k + 1];
        const bool text = column.type == ColumnType::Text || column.type == ColumnType::Memo;
        // An empty text piece stays an empty string rather than null, as in columnValue.
        if (text)
            value = piece.isEmpty() ? QStringLiteral("") : decodeValue(piece, unicode);
        else if (plainAscii(piece))
            value = plainColumnValue(column, piece, &line.error);
        else
            value = columnValue(column, decodeValue(piece, unicode), &line.error);
        // The first value that does not fit refuses the whole line, and values is cleared so no
        // partial row is left.
        if (!line.error.isEmpty()) {
            line.firstValue = firstValue();
            line.values.clear();
            return;
        }
        // An answer date that reads as empty or "0" is stored as null.
        if (isGeneral && k == answerDate &&
            (value.toString().isEmpty() || value.toString() == QLatin1String("0")))
            value = QVariant();
        else if (isGeneral && k == receiptDate && !value.isNull() &&
                 value.toDateTime().date() == QDate(1899, 12, 30) && value.toDateTime().time() == QTime(0, 0))
            value = QVariant();
    }
    // table is set last, so it is non-null only for a line that parsed fully and is to be
    // inserted.
    line.table = table;
}

ArchiveRestore::Pass ArchiveRestore::restorePass(BackupReader& reader, const Options& options,
                                                 const QSet<qint64>& skip, Result& result)
{
    const auto progress = [&](Phase phase, qint64 done, qint64 total) {
        if (options.progress)
            options.progress(phase, done, total);
    };
    const auto stop = [&](Outcome outcome, const QString& error) {
        result.outcome = outcome;
        result.error = error;
        return Pass::Stopped;
    };
    // Each pass reads the file from the top again; run has already checked the header line.
    if (!reader.rewind())
        return stop(Outcome::Unreadable, reader.errorString());

    std::optional<Transaction> transaction;
    // The transaction lives in an optional so that it can be dropped partway through the pass once
    // a line is refused.
    transaction.emplace(m_db, Transaction::Kind::Writing);
    if (transaction->error())
        return stop(Outcome::Failed, transaction->error()->describe());
    // Taken inside the transaction: it holds exactly the rows that are replaced.
    SafetyBackup safety(options.safetyPath);
    if (!options.safetyPath.isEmpty()) {
        // A failed safety backup stops the pass before any table is emptied.
        progress(Phase::SafetyBackup, 0, 0);
        if (const auto error = safety.write(m_db, [&](qint64 done, qint64 total) {
                progress(Phase::SafetyBackup, done, total);
            }))
            return stop(Outcome::SafetyFailed, *error);
    }
    for (const QString& table : Schema::requestTables()) {
        // Every request table is emptied before any insert, so the restored rows replace the
        // existing ones rather than join them.
        if (auto error = m_db.exec(QStringLiteral("DELETE FROM ") + table))
            return stop(Outcome::Failed,
                        QStringLiteral("Svuotamento di ") + table + QStringLiteral(": ") + error->describe());
    }

    const qint64 size = reader.size();
    progress(Phase::Restoring, 0, size);
    // One prepared insert per table, created on the table's first row and reused for the rest.
    std::map<const Table*, Statement> inserts;
    std::map<const Table*, qint64> counts;
    // result.refused keeps the entries from an earlier pass, so only entries added after this
    // index count as new refusals here.
    const qsizetype refusedBefore = result.refused.size();
    QByteArrayView bytes;
    Line line;
    while (reader.next(&bytes)) {
        const qint64 number = reader.lineNumber();
        // Progress follows the byte position and is reported once every 1000 lines; after a
        // refusal the phase is reported as Checking.
        if (number % progressStep == 0)
            progress(transaction ? Phase::Restoring : Phase::Checking, reader.position(), size);
        // In the second pass, lines refused in the first and accepted by the user are skipped by
        // their number.
        if (skip.contains(number))
            continue;
        parse(bytes, reader.unicode(), &line);
        if (!line.error.isEmpty()) {
            result.refused << Refused{number, line.tableName, line.firstValue, line.error};
            if (transaction) {
                // Nothing is restored now: the rest of the file is only checked.
                inserts.clear();
                transaction.reset();
            }
            continue;
        }
        // Skipped lines include blank lines, the empty-archive marker and settings lines.
        if (line.skip || !transaction)
            continue;
        auto insert = inserts.find(line.table);
        if (insert == inserts.end())
            insert = inserts.emplace(line.table, m_db.prepareInsert(line.table->name)).first;
        // A row the database rejects stops the pass at once and, unlike a parse refusal, is not
        // offered for acceptance. It is logged here because run logs only the refusals of the
        // first pass.
        if (!insert->second.exec(line.values)) {
            const QString reason = insert->second.error()->describe();
            const QString first = firstValueOf(bytes, reader.unicode());
            m_log.append(
                RestoreLog::errorLine(line.table->name, first, QStringLiteral("riga %1: ").arg(number) + reason));
            result.refused << Refused{number, line.table->name, first, reason};
            return stop(Outcome::Failed, QStringLiteral("riga %1 (%2): ").arg(number).arg(line.table->name) + reason);
        }
        // operator[] starts each table's count at zero.
        ++counts[line.table];
    }
    if (reader.failed())
        return stop(Outcome::Unreadable, reader.errorString());
    // Without a transaction, the pass reports Refused when it added refusals of its own.
    if (!transaction)
        return result.refused.size() > refusedBefore ? Pass::Refused : Pass::Stopped;
    inserts.clear();
    // The safety file is moved into place just before the commit; if the move fails, the pass
    // stops without committing.
    if (const auto error = safety.keep())
        return stop(Outcome::SafetyFailed, *error);
    if (auto error = transaction->commit())
        return stop(Outcome::Failed, error->describe());
    for (const QString& table : Schema::requestTables())
        result.rows << qMakePair(table, counts[&Schema::table(table)]);
    progress(Phase::Restoring, size, size);
    result.outcome = Outcome::Restored;
    return Pass::Restored;
}

ArchiveRestore::Result ArchiveRestore::run(const QString& path, const Options& options)
{
    Result result;
    BackupReader reader(path);
    if (!reader.open()) {
        result.outcome = Outcome::Unreadable;
        result.error = reader.errorString();
        return result;
    }
    QString first;
    if (!reader.next(&first) || !BackupFormat::isBackupFirstLine(first)) {
        result.outcome = reader.failed() ? Outcome::Unreadable : Outcome::NotBackup;
        result.error = reader.errorString();
        return result;
    }
    // One open file for both passes: see BackupReader::rewind.
    if (restorePass(reader, options, {}, result) != Pass::Refused)
        return result;
    // The refusals are logged before the user is asked, so they reach the log even when the
    // restore is declined.
    for (const Refused& r : std::as_const(result.refused))
        m_log.append(
            RestoreLog::errorLine(r.table, r.firstValue, QStringLiteral("riga %1: ").arg(r.line) + r.reason));
    // With no acceptRefused callback, or one that returns false, the restore is declined and
    // nothing from the first pass was committed.
    if (!(options.acceptRefused && options.acceptRefused(result.refused))) {
        result.outcome = Outcome::Declined;
        return result;
    }
    QSet<qint64> refused;
    for (const Refused& r : std::as_const(result.refused))
        refused.insert(r.line);
    const qsizetype known = result.refused.size();
    // The second pass re-reads the same file, so a new refusal means the file now differs from
    // what was accepted. The restore then fails, citing the first new line, and the list is
    // trimmed back to the accepted refusals.
    if (restorePass(reader, options, refused, result) == Pass::Refused) {
        result.outcome = Outcome::Failed;
        result.error = QStringLiteral("riga %1 cambiata durante il ripristino").arg(result.refused[known].line);
        result.refused.resize(known);
    }
    return result;
}

} // namespace vespo
