// Backs up and restores an archive of 10,000 requests with their answers (100 rows
// each, 1,000,000 rows) and compares time and peak memory with the bare floor of
// the same work through SQLite's own C API: every table read with one plain query
// and the same text written, and the same rows inserted with statements prepared
// once in one transaction. Each measurement runs in a process of its own on its own
// copy of the database, so its peak memory is its own; the sides run alternately
// for several rounds and the medians are printed. The restore is measured without
// the safety backup (which is a backup like the one measured first).
//
// Measured on the 2-core build machine, shared with other builds (1,000,000 rows, 3 rounds):
// backup 1.6x the bare wall time and 1.7x its processor time; restore 1.24x wall and 1.14x
// processor time (6.6 s against 5.8 s); peak memory 1.4x and 1.15x (17 and 15 MB), the same
// as with 100,000 rows. Instructions counted with callgrind for one restore of 100,000 rows:
// 4.35 G against the floor's 3.53 G (1.23x). The restore reads the file once, in one
// transaction, taking the values from the line's bytes; statements on SQLite bind and read
// through the engine's C API, texts bound in UTF-8.
//
//   bench_archive_backup [REQUESTS [ROUNDS]]          (default 10000 requests, 3 rounds)
//   BENCH_DIR=DIR bench_archive_backup ...            keeps the databases and files in DIR

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "ArchiveBackup.h"
#include "BenchMeasures.h"
#include "ArchiveRestore.h"
#include "Database.h"
#include "RestoreLog.h"
#include "Schema.h"
#include "SchemaBuilder.h"

using namespace vespo;

namespace {

// Rows of each request table per request: 100 in all.
const std::vector<std::pair<const char*, int>> rowsPerRequest = {
    {"A_DATIGENERALI", 1}, {"A_SOGGETTI", 2},    {"A_OPERAZIONI", 10},  {"B_SOGGETTI", 2},
    {"B_RAPPORTI", 5},     {"B_OPERAZIONI", 70}, {"B_COLLEGAMENTI", 5}, {"B_OEXTRA", 5}};

// Runs SQL that needs no binding. On failure it prints SQLite's message to standard error and
// frees it.
bool run(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) == SQLITE_OK)
        return true;
    std::fprintf(stderr, "%s\n", error);
    sqlite3_free(error);
    return false;
}

// Builds "INSERT INTO T (a,b,c) VALUES (?,?,?)" in schema column order, so column index c binds at
// position c + 1. On failure it prints the error and returns the null statement that SQLite
// leaves.
sqlite3_stmt* prepareInsert(sqlite3* db, const Table& table)
{
    QByteArray sql =
        "INSERT INTO " + table.name.toUtf8() + " (" + table.columnNames().join(',').toUtf8() + ") VALUES (";
    for (qsizetype i = 0; i < table.columns.size(); ++i)
        sql += i ? ",?" : "?";
    sql += ")";
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
    return stmt;
}

// The archive, through the C API: plain values of every column type.
bool fill(const QString& path, int requests)
{
    {
        // The inner block closes the program's own connection, used only to create the schema,
        // before the C API opens the same file. A true result from create is treated as failure.
        DbError error;
        auto db = Database::openSqlite(path, &error);
        if (!db || SchemaBuilder(*db).create())
            return false;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK || !run(db, "BEGIN"))
        return false;
    for (const auto& [name, perRequest] : rowsPerRequest) {
        const Table& table = Schema::table(QString::fromLatin1(name));
        sqlite3_stmt* insert = prepareInsert(db, table);
        for (int r = 0; r < requests; ++r) {
            for (int k = 0; k < perRequest; ++k) {
                // n numbers the rows within one table: request 3 of a table with 10 rows per
                // request gives n = 30 to 39.
                const int n = r * perRequest + k;
                for (int c = 0; c < table.columns.size(); ++c) {
                    const Column& column = table.columns[c];
                    std::string text;
                    switch (column.type) {
                    case ColumnType::Text:
                        // The first text column holds the request code, shared by all rows of one
                        // request. Other text columns take up to four letters of the column name,
                        // plus n % 1000 when the width is over 6 or 0, then are cut to the width.
                        // For example, COGNOME with width 40 and n = 1234 gives COGN234, and width
                        // 3 gives COG.
                        text = c == 0 ? "12345678901-" + std::to_string(1000000000000000LL + r)
                                      : column.name.left(column.width > 0 ? qMin(column.width, 4) : 4)
                                                .toStdString() +
                                            (column.width > 6 || column.width == 0 ? std::to_string(n % 1000)
                                                                                   : "");
                        if (column.width > 0 && int(text.size()) > column.width)
                            text.resize(size_t(column.width));
                        sqlite3_bind_text(insert, c + 1, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
                        break;
                    case ColumnType::Memo:
                        text = "DESCRIZIONE DEL MOVIMENTO NUMERO " + std::to_string(n);
                        sqlite3_bind_text(insert, c + 1, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
                        break;
                    case ColumnType::Double:
                        // n = 3 gives 4.25; every value falls on a quarter, so two decimals hold
                        // it exactly.
                        sqlite3_bind_double(insert, c + 1, n * 1.25 + 0.5);
                        break;
                    case ColumnType::Integer:
                        sqlite3_bind_int(insert, c + 1, k + 1);
                        break;
                    case ColumnType::DateTime:
                        // Every fifth row has a null date. The other years run from 2010 to 2024
                        // and the days stop at 28: n = 0 gives 2010-01-01 00:00:00.
                        if (n % 5 == 4) {
                            sqlite3_bind_null(insert, c + 1);
                        } else {
                            char date[32];
                            std::snprintf(date, sizeof date, "20%02d-%02d-%02d 00:00:00", 10 + n % 15,
                                          1 + n % 12, 1 + n % 28);
                            sqlite3_bind_text(insert, c + 1, date, -1, SQLITE_TRANSIENT);
                        }
                        break;
                    }
                }
                // A failed row is reported and the fill goes on. The reset prepares the statement
                // for the next row.
                if (sqlite3_step(insert) != SQLITE_DONE)
                    std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
                sqlite3_reset(insert);
            }
        }
        sqlite3_finalize(insert);
    }
    const bool ok = run(db, "COMMIT");
    sqlite3_close(db);
    return ok;
}

// Writes two decimals with trailing zeros and a leading zero removed, then a comma for the point:
// 4.25 gives "4,25", 0.5 gives ",5", 3.0 gives "3,", and 0 gives ",". A negative value that rounds
// to zero, such as -0.001, also gives ",".
void appendDouble(std::string& out, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    std::string text(buffer);
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (text.rfind("0.", 0) == 0)
        text.erase(0, 1);
    else if (text.rfind("-0.", 0) == 0)
        text.erase(1, 1);
    if (text == "-.")
        text = ".";
    std::replace(text.begin(), text.end(), '.', ',');
    out += text;
}

// "yyyy-MM-dd HH:mm:ss" to "dd/mm/yyyy[ h.mm.ss]" ("0.00.00" for the zero date).
void appendDate(std::string& out, const char* iso)
{
    // A value shorter than "yyyy-MM-dd HH:mm:ss" is copied unchanged.
    if (std::strlen(iso) < 19) {
        out += iso;
        return;
    }
    const bool midnight = std::strcmp(iso + 11, "00:00:00") == 0;
    if (std::strncmp(iso, "1899-12-30", 10) == 0 && midnight) {
        out += "0.00.00";
        return;
    }
    out.append(iso + 8, 2).append("/").append(iso + 5, 2).append("/").append(iso, 4);
    if (!midnight) {
        out += ' ';
        // The hour has no leading zero: "2024-03-05 09:07:02" gives "05/03/2024 9.07.02". A
        // midnight time is left out.
        if (iso[11] != '0')
            out += iso[11];
        out.append(iso + 12, 1).append(".").append(iso + 14, 2).append(".").append(iso + 17, 2);
    }
}

// The bare backup: the same lines, values of ASCII text written as they are.
bool bareBackup(const QString& dbPath, const QString& filePath)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(dbPath).constData(), &db) != SQLITE_OK)
        return false;
    FILE* out = std::fopen(QFile::encodeName(filePath).constData(), "wb");
    if (!out)
        return false;
    std::string line;
    // Tables are read in ArchiveBackup's own order, so the lines come out in the same order as the
    // product's file, which main compares byte for byte.
    for (const QString& name : ArchiveBackup::tables()) {
        const Table& table = Schema::table(name);
        const QByteArray sql = "SELECT " + table.columnNames().join(',').toUtf8() + " FROM " + name.toUtf8();
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &select, nullptr);
        // Each line starts with the separator byte and the table name.
        const std::string head = "\xa6" + name.toStdString();
        while (sqlite3_step(select) == SQLITE_ROW) {
            line = head;
            for (int c = 0; c < table.columns.size(); ++c) {
                // Every column is preceded by the separator, so a NULL leaves an empty field and
                // the field count stays fixed.
                line += '\xa6';
                if (sqlite3_column_type(select, c) == SQLITE_NULL)
                    continue;
                switch (table.columns[c].type) {
                case ColumnType::Double:
                    appendDouble(line, sqlite3_column_double(select, c));
                    break;
                case ColumnType::Integer:
                    line += std::to_string(sqlite3_column_int64(select, c));
                    break;
                case ColumnType::DateTime:
                    appendDate(line, reinterpret_cast<const char*>(sqlite3_column_text(select, c)));
                    break;
                default:
                    // Text and memo are copied byte for byte, with the length from
                    // sqlite3_column_bytes.
                    line.append(reinterpret_cast<const char*>(sqlite3_column_text(select, c)),
                                size_t(sqlite3_column_bytes(select, c)));
                }
            }
            line += "\r\n";
            std::fwrite(line.data(), 1, line.size(), out);
        }
        sqlite3_finalize(select);
    }
    std::fclose(out);
    sqlite3_close(db);
    return true;
}

// The bare restore: the same file split at the separator, the tables emptied and
// refilled with one prepared INSERT per table in one transaction.
bool bareRestore(const QString& dbPath, const QString& filePath)
{
    sqlite3* db = nullptr;
    // BEGIN IMMEDIATE takes the write lock at once, before the tables are emptied.
    if (sqlite3_open(QFile::encodeName(dbPath).constData(), &db) != SQLITE_OK || !run(db, "BEGIN IMMEDIATE"))
        return false;
    for (const QString& name : Schema::requestTables())
        run(db, ("DELETE FROM " + name.toStdString()).c_str());
    FILE* in = std::fopen(QFile::encodeName(filePath).constData(), "rb");
    if (!in)
        return false;
    std::vector<std::pair<const Table*, sqlite3_stmt*>> inserts;
    char* buffer = nullptr;
    size_t capacity = 0;
    ssize_t length;
    std::vector<std::pair<const char*, size_t>> values;
    // POSIX getline reuses and enlarges one buffer for every line.
    while ((length = getline(&buffer, &capacity, in)) > 0) {
        while (length > 0 && (buffer[length - 1] == '\n' || buffer[length - 1] == '\r'))
            buffer[--length] = 0;
        values.clear();
        // The first byte of each line is the leading separator and is skipped. The line is then
        // split at each separator and at the end: a line of separator, A_SOGGETTI, separator, x,
        // separator, separator, 5 gives the fields A_SOGGETTI, x, "" and 5.
        const char* start = buffer + 1;
        for (char* p = buffer + 1;; ++p) {
            if (*p == '\xa6' || *p == 0) {
                values.emplace_back(start, size_t(p - start));
                if (*p == 0)
                    break;
                start = p + 1;
            }
        }
        const QString name = QString::fromLatin1(values[0].first, qsizetype(values[0].second));
        // TAB_EXTRA lines are skipped.
        if (name == QLatin1String("TAB_EXTRA"))
            continue;
        // One prepared insert per table, made the first time the table appears. A linear search is
        // enough for the few tables in the file.
        auto it = std::find_if(inserts.begin(), inserts.end(),
                               [&](const auto& i) { return i.first->name == name; });
        if (it == inserts.end()) {
            const Table& table = Schema::table(name);
            inserts.emplace_back(&table, prepareInsert(db, table));
            it = inserts.end() - 1;
        }
        sqlite3_stmt* insert = it->second;
        const Table& table = *it->first;
        for (int c = 0; c < table.columns.size(); ++c) {
            const auto [text, size] =
                c + 1 < int(values.size()) ? values[size_t(c) + 1] : std::pair<const char*, size_t>("", 0);
            const ColumnType type = table.columns[c].type;
            // An empty field becomes NULL for numbers and dates, but stays an empty string for
            // text and memo.
            if (size == 0 && type != ColumnType::Text && type != ColumnType::Memo) {
                sqlite3_bind_null(insert, c + 1);
                continue;
            }
            switch (type) {
            case ColumnType::Double: {
                std::string number(text, size);
                // The comma goes back to a point before parsing: ",5" becomes ".5", which strtod
                // reads as 0.5.
                std::replace(number.begin(), number.end(), ',', '.');
                sqlite3_bind_double(insert, c + 1, std::strtod(number.c_str(), nullptr));
                break;
            }
            case ColumnType::Integer:
                sqlite3_bind_int64(insert, c + 1, std::strtoll(std::string(text, size).c_str(), nullptr, 10));
                break;
            case ColumnType::DateTime: {
                char iso[32];
                int d = 0, m = 0, y = 0, h = 0, mi = 0, s = 0;
                // Fields missing from the text stay 0: "05/03/2024" becomes 2024-03-05 00:00:00.
                std::sscanf(std::string(text, size).c_str(), "%d/%d/%d %d.%d.%d", &d, &m, &y, &h, &mi, &s);
                std::snprintf(iso, sizeof iso, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, h, mi, s);
                sqlite3_bind_text(insert, c + 1, iso, -1, SQLITE_TRANSIENT);
                break;
            }
            default:
                // SQLITE_STATIC points into the line buffer. This holds because the row is stepped
                // before the next getline overwrites the buffer.
                sqlite3_bind_text(insert, c + 1, text, int(size), SQLITE_STATIC);
            }
        }
        if (sqlite3_step(insert) != SQLITE_DONE)
            std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        sqlite3_reset(insert);
    }
    std::free(buffer);
    std::fclose(in);
    for (auto& insert : inserts)
        sqlite3_finalize(insert.second);
    const bool ok = run(db, "COMMIT");
    sqlite3_close(db);
    return ok;
}

// One measurement in this process: prints "milliseconds processor-milliseconds peak-KiB".
int child(const QString& mode, const QString& dbPath, const QString& filePath)
{
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = bench::cpuMs();
    bool ok = false;
    if (mode == QLatin1String("bare-backup")) {
        ok = bareBackup(dbPath, filePath);
    } else if (mode == QLatin1String("bare-restore")) {
        ok = bareRestore(dbPath, filePath);
    } else {
        DbError error;
        // Any mode other than the two bare ones and "backup" runs the product's restore.
        auto db = Database::openSqlite(dbPath, &error);
        if (!db)
            return 1;
        if (mode == QLatin1String("backup")) {
            ok = !ArchiveBackup(*db).write(filePath).error;
        } else {
            // The restore log goes in the database's folder, dated today.
            RestoreLog log(QFileInfo(dbPath).path(), QDate::currentDate());
            const auto result = ArchiveRestore(*db, log).run(filePath, {});
            ok = result.outcome == ArchiveRestore::Outcome::Restored;
            if (!ok)
                std::fprintf(stderr, "%s\n", qPrintable(result.error));
        }
    }
    // Printed even when the work failed; the exit code carries the failure to measure.
    std::printf("%lld %.0f %ld\n", static_cast<long long>(timer.elapsed()), bench::cpuMs() - cpuStart,
                bench::statusKb("VmHWM"));
    return ok ? 0 : 1;
}

struct Sample
{
    double ms = 0;
    double cpu = 0;
    double kib = 0;
};

// Runs one child on its own and collects its three numbers. The child's standard error is
// forwarded to this console. A failure or malformed output is reported, and the missing numbers
// read as 0.
Sample measure(const QString& mode, const QString& dbPath, const QString& filePath)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode, dbPath, filePath});
    p.waitForFinished(-1);
    const QList<QByteArray> parts = p.readAllStandardOutput().trimmed().split(' ');
    if (p.exitCode() != 0 || parts.size() != 3)
        std::fprintf(stderr, "%s failed\n", qPrintable(mode));
    return {parts.value(0).toDouble(), parts.value(1).toDouble(), parts.value(2).toDouble()};
}

// The whole file, or an empty array when it cannot be opened.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The parent starts this same program with --child for each measurement.
    if (args.value(1) == QLatin1String("--child"))
        return child(args.value(2), args.value(3), args.value(4));
    const int requests = args.size() > 1 ? args[1].toInt() : 10000;
    const int rounds = args.size() > 2 ? args[2].toInt() : 3;

    // BENCH_DIR keeps the files for a look with a profiler.
    QTemporaryDir temporary;
    // The temporary directory is created in both cases but is used only when BENCH_DIR is not set.
    const QDir dir(qEnvironmentVariableIsSet("BENCH_DIR") ? qEnvironmentVariable("BENCH_DIR")
                                                          : temporary.path());
    const QString source = dir.filePath(QStringLiteral("source.db"));
    if (!fill(source, requests)) {
        std::fprintf(stderr, "cannot fill the archive\n");
        return 1;
    }
    // The product and bare backups go to separate files, which are rewritten every round and
    // compared at the end.
    const QString product = dir.filePath(QStringLiteral("product.V2D"));
    const QString bare = dir.filePath(QStringLiteral("bare.V2D"));
    QList<double> times[4], cpus[4], peaks[4]; // backup, bare backup, restore, bare restore
    for (int round = 0; round < rounds; ++round) {
        const auto record = [&](int side, const Sample& s) {
            times[side] << s.ms;
            cpus[side] << s.cpu;
            peaks[side] << s.kib;
        };
        // Alternated: the bare side first in odd rounds.
        const bool bareFirst = round % 2;
        for (int k = 0; k < 2; ++k) {
            // In even rounds k = 0 runs the product side; in odd rounds it runs the bare side.
            if ((k == 0) != bareFirst)
                record(0, measure(QStringLiteral("backup"), source, product));
            else
                record(1, measure(QStringLiteral("bare-backup"), source, bare));
        }
        for (int k = 0; k < 2; ++k) {
            // Each restore runs on a fresh copy of the source, so each starts from the same rows.
            // Both sides restore the product's backup file.
            const QString copy = dir.filePath(QStringLiteral("copy.db"));
            QFile::remove(copy);
            QFile::copy(source, copy);
            if ((k == 0) != bareFirst)
                record(2, measure(QStringLiteral("restore"), copy, product));
            else
                record(3, measure(QStringLiteral("bare-restore"), copy, product));
        }
    }
    // Compares the backups written in the last round.
    const bool same = contents(product) == contents(bare);
    std::printf("%d requests, %d rows, %d rounds; backup files identical: %s\n", requests, requests * 100,
                rounds, same ? "yes" : "NO");
    const char* names[2] = {"backup ", "restore"};
    // A zero bare median gives a ratio of 0 instead of dividing by zero.
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0; };
    for (int op = 0; op < 2; ++op) {
        using bench::median;
        // Even slots hold the product side and odd slots the bare side, so op * 2 and op * 2 + 1
        // pair each operation with its floor.
        const double t = median(times[op * 2]), tb = median(times[op * 2 + 1]);
        const double c = median(cpus[op * 2]), cb = median(cpus[op * 2 + 1]);
        const double m = median(peaks[op * 2]), mb = median(peaks[op * 2 + 1]);
        std::printf("%s  time %7.0f ms (bare %7.0f, ratio %.2f)   processor %7.0f ms (bare %7.0f, ratio %.2f)"
                    "   peak %6.0f KiB (bare %6.0f, ratio %.2f)\n",
                    names[op], t, tb, ratio(t, tb), c, cb, ratio(c, cb), m, mb, ratio(m, mb));
    }
    // The exit code is 1 when the two backups differ.
    return same ? 0 : 1;
}
