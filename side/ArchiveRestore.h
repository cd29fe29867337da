#pragma once

#include <functional>

#include <QDate>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QVariantList>

namespace vespo {

class BackupReader;
class Database;
class RestoreLog;
struct Table;

// Replaces the request and answer tables with the rows of a ".V2D" backup file.
// One transaction takes a safety backup of the current data, empties the eight
// tables and refills them while the file is read; it commits only when every line
// went in: a failure, or a killed program, leaves the old data. Lines that cannot be
// restored roll it back at once (no lock is held while the caller is asked); they
// are logged and put to the caller, who decides whether to go on without them: then
// the file is read once more, leaving them out. Lines of TAB_EXTRA are skipped: the
// settings stay as they are.
class ArchiveRestore
{
  public:
    struct Refused
    {
        qint64 line = 0;
        QString table;
        QString firstValue;
        QString reason;
    };
    enum class Outcome
    {
        Restored,
        NotBackup,    // the file is not a backup: nothing changed
        Unreadable,   // the file cannot be read: nothing changed
        Declined,     // the caller did not accept the refused lines: nothing changed
        SafetyFailed, // the safety backup could not be written: nothing changed
        Failed        // the tables could not be replaced: nothing changed
    };
    struct Result
    {
        Outcome outcome = Outcome::Failed;
        QString error;
        QList<QPair<QString, qint64>> rows; // rows restored per request table
        QList<Refused> refused;
    };
    enum class Phase
    {
        Checking,
        SafetyBackup,
        Restoring
    };
    struct Options
    {
        // Where the safety backup goes; empty for none.
        QString safetyPath;
        // Asked when some lines cannot be restored: true restores the others.
        std::function<bool(const QList<Refused>&)> acceptRefused;
        std::function<void(Phase, qint64 done, qint64 total)> progress;
    };

    ArchiveRestore(Database& db, RestoreLog& log) : m_db(db), m_log(log) {}

    Result run(const QString& path, const Options& options);

    static QString dialogTitle() { return QStringLiteral("RIPRISTINA ARCHIVIO DI BACKUP VESPOV2"); }

    // One line of a backup: its table (empty for a line that holds no row to
    // restore) and the values bound for every column of the table, or why not.
    struct Line
    {
        const Table* table = nullptr;
        QVariantList values;
        QString firstValue; // set for a line that cannot be restored
        QString tableName;
        QString error;
        bool skip = false; // blank, the empty-archive mark, or TAB_EXTRA
    };
    static Line parse(const QString& text);
    // The same from the bytes of a line, in UTF-8 or in the code page, into a line
    // kept from the one before (its lists keep their room).
    static void parse(QByteArrayView bytes, bool unicode, Line* line);

  private:
    enum class Pass
    {
        Restored, // every line in, committed
        Refused,  // some lines cannot be restored: nothing changed
        Stopped   // result holds the outcome
    };
    // Reads the whole file once: within one transaction, the safety backup, the
    // tables emptied and the lines inserted as they are read. At the first line that
    // cannot be restored the transaction is rolled back and the rest of the file only
    // checked. Lines in skip are left out, as agreed by the caller.
    Pass restorePass(BackupReader& reader, const Options& options, const QSet<qint64>& skip,
                     Result& result);

    Database& m_db;
    RestoreLog& m_log;
};

} // namespace vespo
