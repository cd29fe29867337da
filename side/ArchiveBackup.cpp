/*
 * Writes the backup file in up to two passes over the database. write first counts the rows of
 * every table, both to size the progress reports and to learn whether the first table is empty.
 * writePass then streams each table's rows through a buffer into a QSaveFile, so the file at path
 * is replaced only on commit. If the first pass meets a value the one-byte encoding cannot hold,
 * that pass is abandoned and the whole file is written again in UTF-8.
 */
#include "ArchiveBackup.h"

#include <QSaveFile>

#include "BackupFormat.h"
#include "Database.h"
#include "Schema.h"

namespace vespo {

namespace {

// The buffer is written to the file once it reaches this size, 1 MiB.
constexpr qsizetype flushSize = 1 << 20;
// Progress is reported once every this many rows.
constexpr qint64 progressStep = 1000;

QString readError(const QString& table, const DbError& error)
{
    return QStringLiteral("Errore nella lettura di ") + table + QStringLiteral(": ") + error.describe();
}

} // namespace

QStringList ArchiveBackup::tables()
{
    return Schema::requestTables() << QStringLiteral("TAB_EXTRA");
}

QString ArchiveBackup::defaultName(const QDate& today)
{
    return QStringLiteral("SAVE_INDAGINI_") + today.toString(QStringLiteral("yyyyMMdd")) +
           BackupFormat::extension();
}

QString ArchiveBackup::safetyName(const QDate& today)
{
    return QStringLiteral("BFRR_") + today.toString(QStringLiteral("yyyyMMdd")) + BackupFormat::extension();
}

ArchiveBackup::Result ArchiveBackup::write(const QString& path, const Progress& progress) const
{
    Result result;
    // The counts drive the progress and tell whether the archive holds any request.
    QList<qint64> counts;
    for (const QString& table : tables()) {
        Query count = m_db.query(QStringLiteral("SELECT COUNT(*) FROM ") + table);
        if (!count.ok() || !count.next()) {
            // A failed count that carries no error still produces a message, through a default
            // DbError.
            result.error = readError(table, count.error().value_or(DbError{}));
            return result;
        }
        counts << count.value(0).toLongLong();
    }
    Pass pass = writePass(path, false, counts, progress, result);
    if (pass == Pass::NeedsUnicode) {
        // Rows recorded by the abandoned pass are dropped, so the result lists each table only
        // once.
        result.rows.clear();
        result.unicode = true;
        pass = writePass(path, true, counts, progress, result);
    }
    return result;
}

ArchiveBackup::Pass ArchiveBackup::writePass(const QString& path, bool unicode, const QList<qint64>& counts,
                                             const Progress& progress, Result& result) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        result.error =
            QStringLiteral("Impossibile creare il file ") + path + QStringLiteral(": ") + file.errorString();
        return Pass::Failed;
    }
    QByteArray buffer;
    // The extra 64 KiB lets the row that crosses the flush size usually fit without the buffer
    // growing.
    buffer.reserve(flushSize + 64 * 1024);
    if (unicode)
        buffer += BackupFormat::utf8Bom;
    // flush reports a short write as failure and keeps the buffer; the pass then ends through
    // writeError.
    const auto flush = [&] {
        if (file.write(buffer) != buffer.size())
            return false;
        buffer.clear();
        return true;
    };
    const auto append = [&](const QString& line) {
        if (unicode)
            buffer += line.toUtf8();
        else
            BackupFormat::append1252(buffer, line);
        buffer += "\r\n";
    };
    const auto writeError = [&] {
        result.error = QStringLiteral("Errore nella scrittura del file ") + path + QStringLiteral(": ") +
                       file.errorString();
        // cancelWriting discards the partial file, so any earlier file at path stays untouched.
        file.cancelWriting();
        return Pass::Failed;
    };

    qint64 total = 0;
    for (qint64 c : counts)
        total += c;
    qint64 done = 0;
    if (progress)
        progress(0, total);
    const QStringList names = tables();
    // The marker line is written only when the first table has no rows. counts.value(0) also gives
    // 0 if counts is empty.
    if (counts.value(0) == 0)
        append(BackupFormat::emptyArchiveLine());
    const QString sep(QChar(BackupFormat::separator));
    for (qsizetype t = 0; t < names.size(); ++t) {
        const Table& table = Schema::table(names[t]);
        Statement rows =
            m_db.prepare(QStringLiteral("SELECT ") + table.columnNames().join(QStringLiteral(", ")) +
                         QStringLiteral(" FROM ") + table.name);
        if (!rows.exec()) {
            result.error = readError(table.name, *rows.error());
            file.cancelWriting();
            return Pass::Failed;
        }
        // The table name is encoded once per table and repeated at the start of every row. Each
        // row therefore reads: separator, table name, then a separator before each column value.
        QByteArray head;
        if (unicode)
            head = (sep + table.name).toUtf8();
        else
            BackupFormat::append1252(head, sep + table.name);
        // In the code page the separator is the single byte 0xA6; in UTF-8 it is that character's
        // encoded form.
        const QByteArray separator = unicode ? sep.toUtf8() : QByteArray(1, '\xa6');
        qint64 written = 0;
        while (rows.next()) {
            buffer += head;
            for (qsizetype c = 0; c < table.columns.size(); ++c) {
                buffer += separator;
                // If appendValue refuses a value during the code-page pass, this pass ends at once
                // and the file is left for the UTF-8 pass.
                if (!BackupFormat::appendValue(buffer, rows.value(int(c)), table.columns[c].type, unicode)) {
                    file.cancelWriting();
                    return Pass::NeedsUnicode;
                }
            }
            buffer += "\r\n";
            if (buffer.size() >= flushSize && !flush())
                return writeError();
            ++written;
            // done counts across all tables. With 2,500 rows in total, progress is called at 1,000
            // and at 2,000, then once more with the total at the end.
            if (progress && ++done % progressStep == 0)
                progress(done, total);
        }
        // next returning false can also mean a read error, which is checked here so a partly read
        // table is not reported as written.
        if (rows.error()) {
            result.error = readError(table.name, *rows.error());
            file.cancelWriting();
            return Pass::Failed;
        }
        result.rows << qMakePair(table.name, written);
    }
    // The last partial buffer is flushed before the commit. A commit failure is reported with the
    // same message as a write failure.
    if (!flush() || !file.commit())
        return writeError();
    if (progress)
        progress(total, total);
    return Pass::Done;
}

} // namespace vespo
