// Loading the municipality list into the four municipality combos behind the
// wait window, against a bare query of the same rows. Prints the median times
// and their ratio.

#include <algorithm>
#include <cstdio>

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>

#include "Database.h"
#include "MunicipalityCombo.h"
#include "MunicipalityListLoader.h"
#include "TestHome.h"

using namespace vespo;

namespace {

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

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

    QList<double> bare;
    int rows = 0;
    for (int run = 0; run < 21; ++run) {
        QElapsedTimer timer;
        timer.start();
        QSqlQuery q(db->handle());
        q.setForwardOnly(true);
        q.exec(QStringLiteral("SELECT T_COMUNI.COMUNE FROM T_COMUNI ORDER BY T_COMUNI.COMUNE"));
        rows = 0;
        while (q.next()) {
            const QString name = q.value(0).toString();
            rows += name.isEmpty() ? 0 : 1;
        }
        bare << timer.nsecsElapsed() / 1e6;
    }

    QList<double> loads;
    int loaded = 0;
    for (int run = 0; run < 7; ++run) {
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

    const double bareMs = median(bare);
    const double loadMs = median(loads);
    std::printf("municipalities: %d rows queried, %d in each list\n", rows, loaded);
    std::printf("bare query:          %8.2f ms (median of %lld)\n", bareMs, qlonglong(bare.size()));
    std::printf("list load (4 lists): %8.2f ms (median of %lld)\n", loadMs, qlonglong(loads.size()));
    std::printf("ratio load/query:    %8.1f\n", loadMs / bareMs);
    return 0;
}
