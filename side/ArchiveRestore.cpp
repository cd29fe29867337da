#include "ArchiveRestore.h"

#include <map>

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

constexpr qint64 progressStep = 1000;

struct BackupTable
{
    const Table* table;
    bool restored; // a request table; the settings are not restored
};

// The tables a backup holds, looked up once.
const QList<BackupTable>& backupTables()
{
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
        return text.isNull() ? QStringLiteral("") : text;
    case ColumnType::Double: {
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

} // namespace

ArchiveRestore::Line ArchiveRestore::parse(const QString& text)
{
    Line line;
    if (QStringView(text).trimmed().isEmpty()) {
        line.skip = true;
        return line;
    }
    const QStringView view(text);
    if (view.front() != QChar(BackupFormat::separator)) {
        line.firstValue = text.left(30);
        line.error = QStringLiteral("la riga non inizia con il separatore");
        return line;
    }
    const QList<QStringView> pieces = view.split(QChar(BackupFormat::separator));
    line.tableName = pieces.value(1).toString();
    line.firstValue = pieces.size() > 2 ? BackupFormat::unescaped(pieces[2].toString()) : QString();
    if (pieces.size() == 2 && line.tableName == BackupFormat::emptyArchiveTable()) {
        line.skip = true;
        return line;
    }
    const BackupTable* found = findTable(pieces[1]);
    if (!found) {
        line.error = QStringLiteral("tabella sconosciuta");
        return line;
    }
    const Table* table = found->table;
    line.tableName = table->name;
    if (!found->restored) {
        line.skip = true;
        return line;
    }
    const qsizetype count = pieces.size() - 2;
    if (count > table->columns.size()) {
        line.error =
            QStringLiteral("%1 valori, la tabella ha %2 colonne").arg(count).arg(table->columns.size());
        return line;
    }
    // The answer date of an unanswered request, and a receipt date never set.
    static const Table& general = Schema::table(QStringLiteral("A_DATIGENERALI"));
    static const int answerDate = general.columnIndex(QStringLiteral("DATA_RISPOSTA"));
    static const int receiptDate = general.columnIndex(QStringLiteral("INDAGINE_DATARIC"));
    const bool isGeneral = table == &general;
    line.values.reserve(table->columns.size());
    for (qsizetype k = 0; k < table->columns.size(); ++k) {
        const Column& column = table->columns[k];
        if (k >= count) { // a file of a version with fewer columns
            line.values << QVariant();
            continue;
        }
        QVariant value = columnValue(column, BackupFormat::unescaped(pieces[k + 2].toString()), &line.error);
        if (!line.error.isEmpty())
            return line;
        if (isGeneral && k == answerDate &&
            (value.toString().isEmpty() || value.toString() == QLatin1String("0")))
            value = QVariant();
        else if (isGeneral && k == receiptDate && !value.isNull() &&
                 value.toDateTime().date() == QDate(1899, 12, 30) && value.toDateTime().time() == QTime(0, 0))
            value = QVariant();
        line.values << value;
    }
    line.table = table;
    return line;
}

ArchiveRestore::Result ArchiveRestore::run(const QString& path, const Options& options)
{
    Result result;
    const auto progress = [&](Phase phase, qint64 done, qint64 total) {
        if (options.progress)
            options.progress(phase, done, total);
    };

    // Read and check the whole file before anything changes.
    // One open file for both passes: see BackupReader::rewind.
    BackupReader reader(path);
    if (!reader.open()) {
        result.outcome = Outcome::Unreadable;
        result.error = reader.errorString();
        return result;
    }
    QString text;
    if (!reader.next(&text) || !BackupFormat::isBackupFirstLine(text)) {
        result.outcome = reader.failed() ? Outcome::Unreadable : Outcome::NotBackup;
        result.error = reader.errorString();
        return result;
    }
    const qint64 size = reader.size();
    progress(Phase::Checking, 0, size);
    QSet<qint64> refusedLines;
    do {
        const Line line = parse(text);
        if (!line.error.isEmpty()) {
            result.refused << Refused{reader.lineNumber(), line.tableName, line.firstValue, line.error};
            refusedLines.insert(reader.lineNumber());
        }
        if (reader.lineNumber() % progressStep == 0)
            progress(Phase::Checking, reader.position(), size);
    } while (reader.next(&text));
    if (reader.failed()) {
        result.outcome = Outcome::Unreadable;
        result.error = reader.errorString();
        return result;
    }
    for (const Refused& r : std::as_const(result.refused))
        m_log.append(
            RestoreLog::errorLine(r.table, r.firstValue, QStringLiteral("riga %1: ").arg(r.line) + r.reason));
    if (!result.refused.isEmpty() && !(options.acceptRefused && options.acceptRefused(result.refused))) {
        result.outcome = Outcome::Declined;
        return result;
    }

    if (!options.safetyPath.isEmpty()) {
        progress(Phase::SafetyBackup, 0, 0);
        const auto safety = ArchiveBackup(m_db).write(options.safetyPath, [&](qint64 done, qint64 total) {
            progress(Phase::SafetyBackup, done, total);
        });
        if (safety.error) {
            result.outcome = Outcome::SafetyFailed;
            result.error = *safety.error;
            return result;
        }
    }

    if (!reader.rewind()) {
        result.outcome = Outcome::Unreadable;
        result.error = reader.errorString();
        return result;
    }
    progress(Phase::Restoring, 0, size);
    Transaction transaction(m_db, Transaction::Kind::Writing);
    if (transaction.error()) {
        result.error = transaction.error()->describe();
        return result;
    }
    for (const QString& table : Schema::requestTables()) {
        if (auto error = m_db.exec(QStringLiteral("DELETE FROM ") + table)) {
            result.error =
                QStringLiteral("Svuotamento di ") + table + QStringLiteral(": ") + error->describe();
            return result;
        }
    }
    std::map<QString, Statement> inserts;
    QHash<QString, qint64> counts;
    while (reader.next(&text)) {
        const qint64 number = reader.lineNumber();
        if (number % progressStep == 0)
            progress(Phase::Restoring, reader.position(), size);
        if (refusedLines.contains(number))
            continue;
        const Line line = parse(text);
        if (!line.error.isEmpty()) {
            result.error = QStringLiteral("riga %1 cambiata durante il ripristino").arg(number);
            return result;
        }
        if (line.skip)
            continue;
        auto insert = inserts.find(line.table->name);
        if (insert == inserts.end())
            insert = inserts.emplace(line.table->name, m_db.prepareInsert(line.table->name)).first;
        if (!insert->second.exec(line.values)) {
            const QString reason = insert->second.error()->describe();
            m_log.append(RestoreLog::errorLine(line.table->name, line.firstValue,
                                               QStringLiteral("riga %1: ").arg(number) + reason));
            result.refused << Refused{number, line.table->name, line.firstValue, reason};
            result.error = QStringLiteral("riga %1 (%2): ").arg(number).arg(line.table->name) + reason;
            return result;
        }
        ++counts[line.table->name];
    }
    if (reader.failed()) {
        result.outcome = Outcome::Unreadable;
        result.error = reader.errorString();
        return result;
    }
    inserts.clear();
    if (auto error = transaction.commit()) {
        result.error = error->describe();
        return result;
    }
    for (const QString& table : Schema::requestTables())
        result.rows << qMakePair(table, counts.value(table));
    progress(Phase::Restoring, size, size);
    result.outcome = Outcome::Restored;
    return result;
}

} // namespace vespo
