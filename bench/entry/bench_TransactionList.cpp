// Reloading the transactions list of one account holding 10,000 transactions (the
// list loader of the transactions tab: the list filled and sized, the first row
// selected and its record loaded), against the bare floor: the same query read
// through SQLite's C API with the statement prepared once, every cell kept as
// text. The two sides run alternately; prints the median times and the median of
// the per-round ratios (goal: at most 3).
//
//   bench_transaction_list [ROUNDS]          (default 11)

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <sqlite3.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include "AccountTransactionEntry.h"
#include "GridView.h"
#include "ResponseTabFixture.h"
#include "Startup.h"
#include "TabOperazioni.h"

#include "BenchMeasures.h"

using namespace vespo;

namespace {

using bench::median;

constexpr int transactions = 10000;
const QString account = QStringLiteral("C/C 1000");

bool store(Database& db)
{
    Transaction t(db, Transaction::Kind::Writing);
    Statement insert = db.prepare(QStringLiteral(
        "INSERT INTO B_OPERAZIONI (CODICE_UNIVOCO, CF, PIVA, NUMERO_RAPPORTO, PROG_OPE, CODICE_EXTRACONTO, "
        "CODICE_INDAGINE, DATA_REGISTRAZIONE, DATA_VALUTA, DESCRIZIONE, SEGNO, IMPORTO, DIVISA, "
        "CF_ESECUTORE, "
        "NOME_ESECUTORE, COGNOME_ESECUTORE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 1; i <= transactions; ++i) {
        const QDateTime day(QDate(2020, 1, 1).addDays(i % 1500), QTime(0, 0));
        if (!insert.exec(
                {test::ResponseTabFixture::request(), test::ResponseTabFixture::fiscalCode(),
                 QStringLiteral(""), account, i, QStringLiteral("1"), QStringLiteral("001"), day,
                 day.addDays(1), QStringLiteral("Bonifico disposto a favore di beneficiario %1").arg(i),
                 i % 3 ? QStringLiteral("+") : QStringLiteral("-"), 10.0 * i + 0.25, QStringLiteral("EUR"),
                 test::ResponseTabFixture::fiscalCode(), QStringLiteral("MARIO"), QStringLiteral("ROSSI")}))
            return false;
    }
    return !t.commit();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 11;

    test::ResponseTabFixture f;
    if (!f.ready() || f.database->engine() != Engine::Sqlite || !store(*f.database)) {
        std::fprintf(stderr, "preparation failed\n");
        return 1;
    }
    f.selection.account = account;
    auto* tab = f.host<TabOperazioni>();
    auto* list = tab->findChild<GridView*>(QStringLiteral("LVRope"));

    const auto query = AccountTransactionEntry(*f.database).listQuery(f.selection.request, account);
    sqlite3* bareDb = nullptr;
    sqlite3_stmt* bare = nullptr;
    const QByteArray sql = query.sql.toUtf8();
    if (sqlite3_open_v2(QFile::encodeName(Startup::databaseFile(f.home.path())).constData(), &bareDb,
                        SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(bareDb, sql.constData(), int(sql.size()), &bare, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "bare query failed\n");
        return 1;
    }

    QList<double> bareMs, listMs, ratios, bareCpu, listCpu, cpuRatios;
    double cpu = 0; // processor time of the last run
    int bareRows = 0;
    int listRows = 0;
    QElapsedTimer timer;
    const auto runBare = [&] {
        timer.start();
        const double cpuStart = bench::cpuMs();
        sqlite3_reset(bare);
        for (int i = 0; i < query.params.size(); ++i) {
            const QByteArray value = query.params[i].toString().toUtf8();
            sqlite3_bind_text(bare, i + 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        }
        std::vector<std::string> keep; // the bare reading keeps the texts too
        bareRows = 0;
        while (sqlite3_step(bare) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(bare); ++c) {
                const unsigned char* text = sqlite3_column_text(bare, c);
                keep.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
            }
            ++bareRows;
        }
        cpu = bench::cpuMs() - cpuStart;
        return double(timer.nsecsElapsed()) / 1e6;
    };
    const auto runList = [&] {
        timer.start();
        const double cpuStart = bench::cpuMs();
        tab->loadList();
        QApplication::processEvents(); // the list is drawn as part of the reload
        listRows = list->grid()->rowCount();
        cpu = bench::cpuMs() - cpuStart;
        return double(timer.nsecsElapsed()) / 1e6;
    };
    runBare();
    runList();
    for (int round = 0; round < rounds; ++round) {
        // Alternate which side runs first, so that neither always finds the caches warm.
        double b = 0, l = 0, bc = 0, lc = 0;
        if (round % 2 == 0) {
            b = runBare();
            bc = cpu;
            l = runList();
            lc = cpu;
        } else {
            l = runList();
            lc = cpu;
            b = runBare();
            bc = cpu;
        }
        std::printf("round %2d: bare %7.2f ms (cpu %7.2f), list %7.2f ms (cpu %7.2f), ratio %.2f\n",
                    round + 1, b, bc, l, lc, l / std::max(b, 0.001));
        bareCpu << bc;
        listCpu << lc;
        cpuRatios << lc / std::max(bc, 0.001);
        bareMs << b;
        listMs << l;
        ratios << l / std::max(b, 0.001);
    }
    // Where the time goes: the shared list filler alone, without the record and the drawing.
    QList<double> fills;
    for (int round = 0; round < rounds; ++round) {
        timer.start();
        list->fill(*f.database, query.sql, query.params);
        fills << double(timer.nsecsElapsed()) / 1e6;
        QApplication::processEvents();
    }
    sqlite3_finalize(bare);
    sqlite3_close(bareDb);

    std::printf("transactions list, %d rows (bare %d), medians of %d alternating rounds\n", listRows,
                bareRows, rounds);
    std::printf("bare query (C API): %7.2f ms  cpu %7.2f ms\n", median(bareMs), median(bareCpu));
    std::printf("list reload:        %7.2f ms  cpu %7.2f ms\n", median(listMs), median(listCpu));
    std::printf("  of which filling: %7.2f ms\n", median(fills));
    std::printf("median ratio of processor time %.2f\n", median(cpuRatios));
    const double ratio = median(ratios);
    std::printf("median ratio %.2f; goal <= 3: %s\n", ratio, ratio <= 3 ? "met" : "not met");
    return listRows == transactions && bareRows == transactions ? 0 : 1;
}
