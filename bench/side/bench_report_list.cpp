// The summary list of 1,000 and of 10,000 requests (two requested subjects each)
// printed to PDF. Each size runs in a child process of its own, so its peak memory is
// its own; the sizes alternate over the rounds. Prints processor time per request
// (the machine is shared, so wall time says little), peak memory and pages, medians,
// and whether the goals hold: time per request at 10,000 within 1.5x of that at
// 1,000, peak memory below 500 MB.

#include <algorithm>
#include <cstdio>
#include <ctime>

#include <QDate>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>

#include "Database.h"
#include "ReportPrinter.h"
#include "TestHome.h"

#include "BenchMeasures.h"

using namespace vespo;

namespace {

using bench::cpuMs;
using bench::median;
using bench::statusKb;

bool insert(Statement& s, const QVariantList& values)
{
    return s.exec(values);
}

// One run: a fresh installation holding `count` requests to answer, then the list's PDF.
// Prints "ms kb pages".
int child(int count)
{
    test::TestHome home;
    if (!home.install())
        return 1;
    auto db = home.open();
    {
        Transaction t(*db);
        Statement general = db->prepareInsert(
            QStringLiteral("A_DATIGENERALI"),
            {QStringLiteral("CODICE_UNIVOCO"), QStringLiteral("CF_OPERATORE_FINANZIARIO"),
             QStringLiteral("CODICE_ORGANO_PROCEDENTE"), QStringLiteral("DATA_RICHIESTA"),
             QStringLiteral("CODICE_STRUTTURA_RICHIEDENTE"), QStringLiteral("DES_STRUTTURA_RICHIEDENTE"),
             QStringLiteral("TIPO_RICHIESTA"), QStringLiteral("INDAGINE_SINTESI")});
        Statement subject =
            db->prepareInsert(QStringLiteral("A_SOGGETTI"),
                              {QStringLiteral("CODICE_UNIVOCO"), QStringLiteral("TIPO"), QStringLiteral("CF"),
                               QStringLiteral("PIVA"), QStringLiteral("NOME"), QStringLiteral("COGNOME")});
        for (int i = 0; i < count; ++i) {
            const QString code = QStringLiteral("01234567890-BENCH%1").arg(i, 6, 10, QLatin1Char('0'));
            if (!insert(general,
                        {code, QStringLiteral("01234567890"), QStringLiteral("1"), QStringLiteral("01022026"),
                         QStringLiteral("S01"), QStringLiteral("Direzione Provinciale di Roma"),
                         QStringLiteral("1"), QStringLiteral("ROSSI MARIO %1").arg(i)}))
                return 1;
            for (int s = 0; s < 2; ++s)
                if (!insert(subject, {code, QStringLiteral("PF"), QStringLiteral("RSSMRA80A01H50%1U").arg(s),
                                      QString(), QStringLiteral("MARIO"), QStringLiteral("ROSSI %1").arg(s)}))
                    return 1;
        }
        if (t.commit())
            return 1;
    }
    const ReportPrinter printer(*db, home.path(), QDate(2026, 3, 7));
    const double start = cpuMs();
    int pages = 0;
    if (const auto error = printer.writePdf(printer.summary(SessionState()),
                                            home.file(QStringLiteral("elenco.pdf")), &pages)) {
        std::fprintf(stderr, "%s\n", qPrintable(error->text));
        return 1;
    }
    std::printf("%.1f %ld %d\n", cpuMs() - start, statusKb("VmHWM"), pages);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--child"))
        return child(args[2].toInt());
    const int rounds = args.size() > 1 ? std::max(1, args[1].toInt()) : 3;
    const QList<int> sizes{1000, 10000};
    QHash<int, QList<double>> perRequest, memory;
    QHash<int, int> pages;
    for (int round = 0; round < rounds; ++round)
        for (int size : sizes) {
            QProcess p;
            p.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--child"), QString::number(size)});
            if (!p.waitForFinished(-1) || p.exitCode() != 0) {
                std::fprintf(stderr, "run failed: %s\n", p.readAllStandardError().constData());
                return 1;
            }
            const QList<QByteArray> figures = p.readAllStandardOutput().trimmed().split(' ');
            perRequest[size] << figures.value(0).toDouble() / size;
            memory[size] << figures.value(1).toDouble() / 1024.0;
            pages[size] = figures.value(2).toInt();
            std::printf("round %d, %5d requests: %.3f ms/request, %.0f MB peak, %d pages\n", round + 1, size,
                        perRequest[size].last(), memory[size].last(), pages[size]);
        }
    const double ratio = median(perRequest[10000]) / median(perRequest[1000]);
    const double peak = std::max(median(memory[1000]), median(memory[10000]));
    for (int size : sizes)
        std::printf("%5d requests: %.3f ms/request (processor), %.0f MB peak memory, %d pages\n", size,
                    median(perRequest[size]), median(memory[size]), pages[size]);
    std::printf("time per request at 10,000 / at 1,000: %.2f (goal <= 1.5): %s\n", ratio,
                ratio <= 1.5 ? "met" : "NOT met");
    std::printf("peak memory %.0f MB (goal < 500 MB): %s\n", peak, peak < 500 ? "met" : "NOT met");
    return 0;
}
