// Fills the request list with 100,000 requests and compares time and peak memory
// with the bare floor: the same statement through the engine's own C API, prepared
// once, every value kept as text. Each measurement runs in a process of its own, so
// that the peak memory belongs to it alone; the two sides run alternately for
// several rounds and the medians are printed, with the engine's plan of the query.
//
//   bench_request_list [ROUNDS]          (default 5)
//   bench_request_list prepare FOLDER    (the filled folder only)
//   bench_request_list bare|list FOLDER  (one side on it)
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "Database.h"
#include "GridView.h"
#include "Installer.h"
#include "RequestListQuery.h"
#include "Startup.h"

#include "BenchMeasures.h"

using namespace vespo;

namespace {

using bench::median;

constexpr int requests = 100000;

// Reads this process's peak resident size (the VmHWM line of the Linux /proc status file), in the
// kB the kernel prints. For a line "VmHWM:    123456 kB" it drops the six-character tag, trims,
// and takes the first space-separated word, 123456. It returns 0 when the file cannot be opened or
// has no such line.
long peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// Dialogs that need no one at the screen: messages go to standard error, every question gets No,
// and every file or folder chooser returns an empty result, so the installer can run without a
// display.
class Silent : public Dialogs
{
  public:
    void message(const QString& text, const QString&, Icon) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
    Answer question(const QString&, const QString&, Buttons, Icon) override { return Answer::No; }
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFiles(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
};

// Makes a new installation in home and fills its request table through the program's own Database
// layer. It returns false as soon as the installer reports anything but Created, the database does
// not open, or any insert fails.
bool prepare(const QString& home)
{
    Silent dialogs;
    if (Installer(home, dialogs).install() != Installer::Result::Created)
        return false;
    DbError error;
    auto db = Database::openSqlite(Startup::databaseFile(home), &error);
    if (!db)
        return false;
    // A single transaction covers all 100,000 inserts; without it each insert would be committed
    // on its own.
    Transaction t(*db);
    QSqlQuery insert(db->handle());
    insert.prepare(
        QStringLiteral("INSERT INTO A_DATIGENERALI (CODICE_UNIVOCO, CF_OPERATORE_FINANZIARIO, "
                       "CODICE_STRUTTURA_RICHIEDENTE, DES_STRUTTURA_RICHIEDENTE, TIPO_RICHIESTA, "
                       "INDAGINE_SINTESI, INDAGINE_DATARIC, DATA_RICHIESTA, TERMINE_RISPOSTA, DIA_ESITO) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, '')"));
    // Terms as requests give them: days in words, a date, none.
    const QStringList terms{QStringLiteral("30 giorni dalla notifica"), QStringLiteral("15/04/2026"),
                            QString()};
    for (int i = 0; i < requests; ++i) {
        // The unique code is a fixed prefix and i zero-padded to 16 digits: i = 42 gives
        // 01234567890-0000000000000042.
        insert.bindValue(0, QStringLiteral("01234567890-%1").arg(i, 16, 10, QLatin1Char('0')));
        insert.bindValue(1, QStringLiteral("01234567890"));
        // Structure codes cycle through 500 values, 100 to 599, and the description on the next
        // line uses the same i % 500, so code and name stay paired: i = 503 gives code 103 and
        // DIREZIONE PROVINCIALE 3.
        insert.bindValue(2, QStringLiteral("%1").arg(100 + i % 500));
        insert.bindValue(3, QStringLiteral("DIREZIONE PROVINCIALE %1").arg(i % 500));
        insert.bindValue(4, QString::number(1 + i % 4));
        // Surnames repeat every 9973 requests, but the name carries i, so no two summaries are
        // equal.
        insert.bindValue(5, QStringLiteral("COGNOME%1 NOME%2").arg(i % 9973).arg(i));
        // Days run only from 1 to 28, so every month/day pair is a valid date: i = 13 gives
        // 2021-02-14 00:00:00.
        insert.bindValue(6, QStringLiteral("2021-%1-%2 00:00:00")
                                .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                .arg(1 + i % 28, 2, 10, QLatin1Char('0')));
        insert.bindValue(7, QStringLiteral("01022026"));
        // The three term forms rotate: i % 3 of 0 gives the words, 1 the date, and 2 a null
        // QString.
        insert.bindValue(8, terms[i % 3]);
        if (!insert.exec())
            return false;
    }
    // Releases the prepared statement before the commit.
    insert.finish();
    // Success is the negation of commit's result, because the code treats a true value from commit
    // as an error.
    return !t.commit();
}

// Runs one side in this process and prints a single line, "mode rows ms peakKiB cpuMs", which
// main's run parses by position. Both sides build the statement from the same SessionState with
// fullLimit. Opening the database and building the statement happen before the clock starts.
int measure(const QString& mode, const QString& home)
{
    DbError error;
    auto db = Database::openSqlite(Startup::databaseFile(home), &error);
    SessionState state;
    state.rowLimit = SessionState::fullLimit;
    const auto statement = RequestListQuery::build(db->dialect(), state);
    QElapsedTimer timer;
    timer.start();
    double cpuStart = bench::cpuMs();
    int rows = 0;
    // Any mode other than "bare" runs the list side.
    if (mode == QLatin1String("bare")) {
        sqlite3* bare = nullptr;
        sqlite3_open_v2(QFile::encodeName(Startup::databaseFile(home)).constData(), &bare,
                        SQLITE_OPEN_READONLY, nullptr);
        // Both clocks restart after the C API connection is open, so opening it is not counted. On
        // the list side, building and showing the view are counted.
        timer.restart();
        cpuStart = bench::cpuMs();
        sqlite3_stmt* q = nullptr;
        const QByteArray sql = statement.sql.toUtf8();
        // Every parameter is bound as UTF-8 text, whatever its type. SQLITE_TRANSIENT makes SQLite
        // copy each value, because value is destroyed at the end of each loop iteration.
        sqlite3_prepare_v2(bare, sql.constData(), int(sql.size()), &q, nullptr);
        for (int i = 0; i < statement.params.size(); ++i) {
            const QByteArray value = statement.params[i].toString().toUtf8();
            sqlite3_bind_text(q, i + 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        }
        std::vector<std::string> keep; // the bare reading keeps the texts too
        while (sqlite3_step(q) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(q); ++c) {
                const unsigned char* text = sqlite3_column_text(q, c);
                // A NULL cell becomes an empty string, so each row always adds one string per
                // column.
                keep.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
            }
            ++rows;
        }
        sqlite3_finalize(q);
        sqlite3_close(bare);
    } else {
        // Shown on the offscreen platform that main sets, at a fixed 1000x600 size.
        GridView view;
        view.setShowsIcons(true);
        view.resize(1000, 600);
        view.show();
        // As the workspace fills it: with the due dates worked out.
        GridModel::Options options;
        options.dateCompanions = true;
        // A fixed reference date makes the worked-out due dates the same in every run.
        options.shaper = RequestListQuery::shaper(state, QDate(2026, 3, 7));
        options.datedTitles = {QStringLiteral("Scadenza")};
        view.fill(*db, statement.sql, statement.params, options);
        // Runs pending events before the clock is read, so any work posted to the event loop
        // during the fill is measured too.
        QApplication::processEvents();
        // The row count comes from the grid, not from the query.
        rows = view.grid()->rowCount();
    }
    const qint64 ms = timer.elapsed();
    const double cpu = bench::cpuMs() - cpuStart;
    std::printf("%s %d %lld %ld %.1f\n", qPrintable(mode), rows, static_cast<long long>(ms), peakKiB(), cpu);
    return 0;
}

// The engine's plan of each list's query (the one measured and the other two, with
// and without the operator filter): whether it sorts with a temporary B-tree.
QByteArray plan(const QString& home)
{
    // Builds six statements, one for each list with and without the operator code, and collects
    // each plan's detail column (index 3 of EXPLAIN QUERY PLAN rows) after a "list N" or "list N
    // by operator" label, one line per statement.
    DbError error;
    auto db = Database::openSqlite(Startup::databaseFile(home), &error);
    QByteArray text;
    for (RequestState list : {RequestState::ToAnswer, RequestState::Answered, RequestState::Closed}) {
        for (const QString& operatorCode : {QString(), QStringLiteral("01234567890")}) {
            SessionState state;
            state.current = list;
            state.rowLimit = SessionState::fullLimit;
            state.operatorCode = operatorCode;
            const auto statement = RequestListQuery::build(db->dialect(), state);
            Query q = db->query(QStringLiteral("EXPLAIN QUERY PLAN ") + statement.sql, statement.params);
            text += "  list " + QByteArray::number(int(list)) +
                    (operatorCode.isEmpty() ? "" : " by operator") + ':';
            while (q.next())
                text += "  " + q.value(3).toString().toUtf8();
            text += '\n';
        }
    }
    return text;
}

} // namespace

int main(int argc, char* argv[])
{
    // Set before QApplication is built, so the GUI needs no display. The child processes inherit
    // it through the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    // "prepare FOLDER" leaves a filled program folder behind, to profile one side on it.
    if (args.size() == 3 && args[1] == QLatin1String("prepare"))
        return prepare(args[2]) ? 0 : 1;
    if (args.size() == 3)
        return measure(args[1], args[2]);

    // The filled installation is a subfolder of a temporary directory, which is removed when main
    // returns.
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("vespo"));
    if (!prepare(home)) {
        std::fprintf(stderr, "preparation failed\n");
        return 1;
    }
    // An argument that is not a number gives 0 rounds.
    const int rounds = args.size() > 1 ? args[1].toInt() : 5;
    struct Result
    {
        double rows = 0, ms = 0, kib = 0, cpu = 0;
    };
    // Starts this program again as a child on the shared folder and waits without a timeout. A
    // field missing from the child's output reads as 0 through value().
    const auto run = [&](const QString& mode) {
        QProcess p;
        p.start(QApplication::applicationFilePath(), {mode, home});
        p.waitForFinished(-1);
        const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split(' ');
        return Result{f.value(1).toDouble(), f.value(2).toDouble(), f.value(3).toDouble(),
                      f.value(4).toDouble()};
    };
    QList<double> bareMs, listMs, bareKib, listKib, bareCpu, listCpu, timeRatio, memoryRatio, cpuRatio;
    double rows = 0;
    for (int i = 0; i < rounds; ++i) {
        // Alternate which side runs first, so that neither always finds the caches warm.
        Result b, l;
        if (i % 2 == 0) {
            b = run(QStringLiteral("bare"));
            l = run(QStringLiteral("list"));
        } else {
            l = run(QStringLiteral("list"));
            b = run(QStringLiteral("bare"));
        }
        std::printf("round %d: bare %6.0f ms (cpu %6.0f) %7.0f KiB, list %6.0f ms (cpu %6.0f) %7.0f KiB\n",
                    i + 1, b.ms, b.cpu, b.kib, l.ms, l.cpu, l.kib);
        std::fflush(stdout);
        // The printed row count is the one from the last list run.
        rows = l.rows;
        bareMs << b.ms;
        listMs << l.ms;
        bareKib << b.kib;
        listKib << l.kib;
        // The ratios are taken per round and the median of the ratios is printed, not the ratio of
        // the medians. The floor of 1 ms, or 0.1 ms of processor time, keeps a zero bare result
        // from dividing by zero: 0 ms bare against 250 ms list gives 250.
        timeRatio << l.ms / qMax(1.0, b.ms);
        memoryRatio << l.kib / qMax(1.0, b.kib);
        bareCpu << b.cpu;
        listCpu << l.cpu;
        cpuRatio << l.cpu / qMax(0.1, b.cpu);
    }
    std::printf("request list, %.0f rows, medians of %d alternating rounds\n", rows, rounds);
    std::printf("bare query (C API): %6.0f ms  cpu %6.0f ms  peak %7.0f KiB\n", median(bareMs),
                median(bareCpu), median(bareKib));
    std::printf("list fill:          %6.0f ms  cpu %6.0f ms  peak %7.0f KiB\n", median(listMs),
                median(listCpu), median(listKib));
    std::printf("ratio processor time %.2f\n", median(cpuRatio));
    const double ratio = median(timeRatio);
    std::printf("ratio time %.2f, ratio memory %.2f; goal time <= 3: %s\n", ratio, median(memoryRatio),
                ratio <= 3 ? "met" : "not met");
    // The plans are read in the parent after all rounds, on the same filled database.
    const QByteArray queryPlan = plan(home);
    std::printf("query plans:\n%s", queryPlan.constData());
    // A "TEMP B-TREE" step in any of the six plans means the engine sorts the rows itself instead
    // of reading them in index order.
    std::printf("sorts with a temporary B-tree: %s\n", queryPlan.contains("TEMP B-TREE") ? "yes" : "no");
    return 0;
}
