// Searches 100,000 requests with 1,000,000 subjects (half as requested, half as
// answered) and compares the search service with the bare floor: the same statement
// through SQLite's own C API, prepared once, every value kept as text. The two sides
// run the same searches alternately for several rounds; the median ratio is printed
// with the engine's plan of the statement.
//
//   bench_request_search [ROUNDS]          (default 5)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "Database.h"
#include "Installer.h"
#include "RequestSearch.h"
#include "Startup.h"

using namespace vespo;

namespace {

constexpr int requests = 100000;
constexpr int subjectsPerSide = 5; // per request, in A_SOGGETTI and in B_SOGGETTI

// Dialogs for running the installer unattended: messages go to standard error, questions get No,
// and choosers return empty results.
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

// Request code with "R" and i in seven digits: code(42) is 01234567890-R0000042. The searches look
// for the "R…" tail alone.
std::string code(int i)
{
    char text[32];
    std::snprintf(text, sizeof text, "01234567890-R%07d", i);
    return text;
}

// Letter 'A' or 'B' plus n in 13 digits: fiscalCode('A', 7) is CFA0000000000007. Because of the
// letter, a fiscal code appears in only one of the two subject tables.
std::string fiscalCode(char side, int n)
{
    char text[32];
    std::snprintf(text, sizeof text, "CF%c%013d", side, n);
    return text;
}

// n zero-padded to 11 digits. Both sides bind it with the same n, so each VAT number is stored
// once in A_SOGGETTI and once in B_SOGGETTI.
std::string vat(int n)
{
    char text[16];
    std::snprintf(text, sizeof text, "%011d", n);
    return text;
}

// Surnames repeat every 50,000 subject numbers. With n from 0 to 499,999, each surname belongs to
// 10 subjects on each side, so a surname search returns several rows.
std::string surname(int n)
{
    return "COGNOME" + std::to_string(n % 50000);
}

// SQLITE_TRANSIENT is needed because the callers pass temporaries, such as code(i), that are
// destroyed when the call returns.
void bindText(sqlite3_stmt* q, int column, const std::string& text)
{
    sqlite3_bind_text(q, column, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
}

// Rows straight through the C API, in one transaction, into a new installation (with its indexes).
bool prepare(const QString& home)
{
    Silent dialogs;
    if (Installer(home, dialogs).install() != Installer::Result::Created)
        return false;
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(Startup::databaseFile(home)).constData(), &db) != SQLITE_OK)
        return false;
    // One transaction covers all 1,100,000 rows.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* request = nullptr;
    sqlite3_prepare_v2(
        db,
        "INSERT INTO A_DATIGENERALI (CODICE_UNIVOCO, CF_OPERATORE_FINANZIARIO, PROTOCOLLO_RICHIESTA, "
        "CODICE_STRUTTURA_RICHIEDENTE, DES_STRUTTURA_RICHIEDENTE, TIPO_RICHIESTA, INDAGINE_SINTESI, "
        "DATA_RISPOSTA, DIA_ESITO) VALUES (?, '01234567890', ?, ?, ?, '1', ?, ?, ?)",
        -1, &request, nullptr);
    // One prepared insert per subject table. They differ only in the table name and are reused for
    // every row.
    sqlite3_stmt* subject[2] = {};
    for (int side = 0; side < 2; ++side)
        sqlite3_prepare_v2(db,
                           side == 0 ? "INSERT INTO A_SOGGETTI (CODICE_UNIVOCO, TIPO, CF, PIVA, COGNOME, "
                                       "DENOMINAZIONEPNF) VALUES (?, 'PF', ?, ?, ?, ?)"
                                     : "INSERT INTO B_SOGGETTI (CODICE_UNIVOCO, TIPO, CF, PIVA, COGNOME, "
                                       "DENOMINAZIONEPNF) VALUES (?, 'PF', ?, ?, ?, ?)",
                           -1, &subject[side], nullptr);
    bool ok = true;
    // The loop condition checks ok, so the fill stops at the first step that does not finish with
    // SQLITE_DONE.
    for (int i = 0; i < requests && ok; ++i) {
        sqlite3_reset(request);
        bindText(request, 1, code(i));
        bindText(request, 2, "PROT/" + std::to_string(i));
        bindText(request, 3, std::to_string(100 + i % 500));
        bindText(request, 4, "DIREZIONE PROVINCIALE " + std::to_string(i % 500));
        // The request summary uses the surname of its first subject, n = i * 5.
        bindText(request, 5, surname(i * subjectsPerSide));
        // i % 3 gives three combinations: 0 has no answer date and an empty outcome, 1 has a date
        // and an empty outcome, 2 has a date and "OK".
        if (i % 3 == 0)
            sqlite3_bind_null(request, 6);
        else
            bindText(request, 6, "10/02/2026");
        bindText(request, 7, i % 3 == 2 ? "OK" : "");
        ok = sqlite3_step(request) == SQLITE_DONE;
        for (int side = 0; side < 2 && ok; ++side)
            for (int k = 0; k < subjectsPerSide && ok; ++k) {
                // n numbers each subject within its side: request 3, subject 2 is n = 17, and the
                // same n is used on both sides.
                const int n = i * subjectsPerSide + k;
                sqlite3_stmt* q = subject[side];
                sqlite3_reset(q);
                bindText(q, 1, code(i));
                bindText(q, 2, fiscalCode(side == 0 ? 'A' : 'B', n));
                bindText(q, 3, vat(n));
                bindText(q, 4, surname(n));
                // Only the last subject of each request gets a company name, "DITTA n"; the others
                // get an empty string.
                bindText(q, 5, k == subjectsPerSide - 1 ? "DITTA " + std::to_string(n) : std::string());
                ok = sqlite3_step(q) == SQLITE_DONE;
            }
    }
    sqlite3_finalize(request);
    for (sqlite3_stmt* q : subject)
        sqlite3_finalize(q);
    // COMMIT runs only when every insert succeeded.
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// What a clerk types: fiscal codes in lower case, VAT numbers, surnames, protocols, request codes.
QStringList searches()
{
    // 40 rounds of five texts make 200 searches, and every round of the benchmark runs all of
    // them.
    QStringList texts;
    for (int i = 0; i < 40; ++i) {
        // Multiplying by 24571 and reducing by 500,000 spreads the picks over all subject numbers:
        // i = 1 gives 24571, and i = 21 gives 15991.
        const int n = (i * 24571) % (requests * subjectsPerSide);
        // The fiscal code alternates sides (odd i picks A, even i picks B) and is lower-cased,
        // unlike the stored codes. The protocol and request code use n % requests: n = 24571 gives
        // prot/24571 and R0024571.
        texts << QString::fromStdString(fiscalCode(i % 2 ? 'A' : 'B', n)).toLower()
              << QString::fromStdString(vat(n)) << QString::fromStdString(surname(n))
              << QStringLiteral("prot/") + QString::number(n % requests)
              << QStringLiteral("R%1").arg(n % requests, 7, 10, QLatin1Char('0'));
    }
    return texts;
}

// Takes the vector by value, so sorting leaves the caller's data as it was. An empty vector gives
// 0, an odd count the middle value, and an even count the mean of the two middle values: {4,1,3,2}
// gives 2.5.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // atoi returns 0 for text that is not a number; std::max raises that, and anything below 1, to
    // one round.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("vespo"));
    // The same timer first measures the preparation, then each search run.
    QElapsedTimer timer;
    timer.start();
    if (!prepare(home)) {
        std::fprintf(stderr, "preparation failed\n");
        return 1;
    }
    std::printf("%d requests, %d subjects prepared in %lld ms\n", requests, requests * subjectsPerSide * 2,
                static_cast<long long>(timer.elapsed()));

    DbError error;
    auto db = Database::openSqlite(Startup::databaseFile(home), &error);
    if (!db) {
        std::fprintf(stderr, "%s\n", qPrintable(error.describe()));
        return 1;
    }
    // Counts the rows through the program's own layer, to show the fill; "?" is printed when no
    // row comes back.
    for (const char* table : {"A_DATIGENERALI", "A_SOGGETTI", "B_SOGGETTI"}) {
        Query count = db->query(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(table));
        std::printf("%s: %s rows\n", table, count.next() ? qPrintable(count.value(0).toString()) : "?");
    }
    // The bare side has its own read-only connection, separate from the one the search service
    // uses.
    sqlite3* bare = nullptr;
    sqlite3_open_v2(QFile::encodeName(Startup::databaseFile(home)).constData(), &bare, SQLITE_OPEN_READONLY,
                    nullptr);
    const QStringList texts = searches();
    // The statement is the same for every text: only the bound values change.
    const QByteArray sql = RequestSearch::build(db->dialect(), texts.first()).sql.toUtf8();
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(bare, sql.constData(), int(sql.size()), &prepared, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(bare));
        return 1;
    }

    // The bare side gets its bound values ready beforehand.
    std::vector<std::vector<QByteArray>> values;
    for (const QString& text : texts) {
        values.emplace_back();
        // The bound texts live in values until the end of main, which is what allows the
        // SQLITE_STATIC binding below: SQLite uses those bytes without copying them until they are
        // rebound or the statement is finalized.
        for (const QVariant& value : RequestSearch::build(db->dialect(), text).params)
            values.back().push_back(value.toString().toUtf8());
    }
    long bareRows = 0, productRows = 0;
    const auto runBare = [&] {
        std::vector<std::string> keep; // the bare reading keeps the texts too
        for (const std::vector<QByteArray>& bound : values) {
            // Resetting lets the one prepared statement run again; every parameter is then rebound
            // with the next search's texts.
            sqlite3_reset(prepared);
            for (size_t i = 0; i < bound.size(); ++i)
                sqlite3_bind_text(prepared, int(i + 1), bound[i].constData(), int(bound[i].size()),
                                  SQLITE_STATIC);
            while (sqlite3_step(prepared) == SQLITE_ROW) {
                for (int c = 0; c < sqlite3_column_count(prepared); ++c) {
                    const unsigned char* cell = sqlite3_column_text(prepared, c);
                    keep.emplace_back(cell ? reinterpret_cast<const char*>(cell) : "");
                }
                ++bareRows;
            }
        }
    };
    // Runs each search through the service and keeps every row it delivers, so that both sides pay
    // for holding the results.
    const auto runProduct = [&] {
        QList<QStringList> keep;
        for (const QString& text : texts)
            RequestSearch::stream(*db, text, nullptr, [&](const QStringList& row) {
                keep << row;
                ++productRows;
            });
    };
    std::vector<double> bareMs, productMs, ratios;
    for (int r = 0; r < rounds; ++r) {
        double b = 0, p = 0;
        for (int side = 0; side < 2; ++side) {
            // Even rounds run the bare side first and odd rounds the search service first: r = 1,
            // side 0 gives false, so the service runs first.
            const bool bareNow = (side == 0) == (r % 2 == 0);
            timer.restart();
            bareNow ? runBare() : runProduct();
            (bareNow ? b : p) = double(timer.nsecsElapsed()) / 1e6;
        }
        std::printf("round %d: bare %7.1f ms, search %7.1f ms\n", r + 1, b, p);
        std::fflush(stdout);
        bareMs.push_back(b);
        productMs.push_back(p);
        // The 0.001 ms floor keeps a zero bare time from dividing by zero.
        ratios.push_back(p / std::max(0.001, b));
    }
    sqlite3_finalize(prepared);
    sqlite3_close(bare);

    std::printf("request search, %lld searches per round, rows found per round: bare %ld, search %ld\n",
                static_cast<long long>(texts.size()), bareRows / rounds, productRows / rounds);
    std::printf("bare query (C API): %7.1f ms\nsearch service:     %7.1f ms\n", median(bareMs),
                median(productMs));
    const double ratio = median(ratios);
    std::printf("median ratio time %.2f; goal <= 2: %s\n", ratio, ratio <= 2 ? "met" : "not met");

    const auto statement = RequestSearch::build(db->dialect(), texts.first());
    // Explains the statement with the first search's parameters. If the query fails, the reason is
    // printed and the plan text stays empty.
    Query plan = db->query(QStringLiteral("EXPLAIN QUERY PLAN ") + statement.sql, statement.params);
    QByteArray text;
    if (!plan.ok())
        std::printf("no plan: %s\n", qPrintable(plan.error()->describe()));
    while (plan.next())
        text += "  " + plan.value(3).toString().toUtf8() + '\n';
    std::printf("query plan:\n%s", text.constData());
    // Checks for an index search on A_SOGGETTI and for no full scan of either subject table.
    const bool indexed = text.contains("SEARCH A_SOGGETTI USING INDEX") &&
                         !text.contains("SCAN A_SOGGETTI") && !text.contains("SCAN B_SOGGETTI");
    std::printf("subjects read through indexes only: %s\n", indexed ? "yes" : "no");
    return 0;
}
