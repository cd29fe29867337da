// Loading the municipality list into the four municipality combos behind the
// wait window, against the bare floor: the same rows read through SQLite's C API
// with the statement prepared once. The two sides run alternately; prints the
// median times and their ratio.

#include <algorithm>
#include <cstdio>

#include <sqlite3.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include "Database.h"
#include "MunicipalityCombo.h"
#include "MunicipalityListLoader.h"
#include "Startup.h"
#include "TestHome.h"

#include "BenchMeasures.h"

using namespace vespo;

namespace {

using bench::median;

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    test::TestHome home;
    if (!home.install()) {
        std::fprintf(stderr, "installation failed\n");
        return 1;
    }
    auto db = home.open();

    sqlite3* bareDb = nullptr;
    sqlite3_stmt* names = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(Startup::databaseFile(home.path())).constData(), &bareDb,
                        SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(bareDb, "SELECT COMUNE FROM T_COMUNI ORDER BY COMUNE", -1, &names, nullptr) !=
            SQLITE_OK) {
        std::fprintf(stderr, "bare query failed\n");
        return 1;
    }

    QList<double> bare;
    QList<double> loads;
    int rows = 0;
    int loaded = 0;
    for (int round = 0; round < 7; ++round) {
        // The floor: every name read into a list, as the product's lists hold them.
        for (int repeat = 0; repeat < 3; ++repeat) {
            QElapsedTimer timer;
            timer.start();
            QStringList list;
            sqlite3_reset(names);
            while (sqlite3_step(names) == SQLITE_ROW)
                list << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(names, 0)),
                                          sqlite3_column_bytes(names, 0));
            bare << timer.nsecsElapsed() / 1e6;
            rows = int(list.size());
        }

        QWidget form;
        MunicipalityListLoader loader(MunicipalityDirectory(*db), &form);
        QList<MunicipalityCombo*> combos;
        for (int i = 1; i <= 4; ++i) {
            combos << new MunicipalityCombo(i, &form);
            loader.attach(combos.last());
        }
        form.show();
        QElapsedTimer timer;
        timer.start();
        loader.ensureLoaded();
        loads << timer.nsecsElapsed() / 1e6;
        loaded = combos.first()->count();
    }
    sqlite3_finalize(names);
    sqlite3_close(bareDb);

    const double bareMs = median(bare);
    const double loadMs = median(loads);
    std::printf("municipalities: %d rows queried, %d in each list\n", rows, loaded);
    std::printf("bare query:          %8.2f ms (median of %lld)\n", bareMs, qlonglong(bare.size()));
    std::printf("list load (4 lists): %8.2f ms (median of %lld)\n", loadMs, qlonglong(loads.size()));
    std::printf("ratio load/query:    %8.1f (goal <= 2: %s)\n", loadMs / bareMs,
                loadMs / bareMs <= 2 ? "met" : "not met");
    return 0;
}
