// Answers 1,000 requests negatively, in single files (the negative run) and in
// merged files (preparation and creation), and compares each with the bare floor
// of the same documents: the same rows read and the same elements written with
// the same response writer to plain files, nothing recorded. The sides alternate
// for several rounds, each on a fresh copy of the database; the medians of time
// per request and their ratio are printed (goal: at most 2x), with the ratio of
// CPU time: the product syncs each file and commits each request (single files)
// or each file (merged) to the disk, which the floor does not, so on a slow disk
// the elapsed time is mostly waiting for the disk.
//
//   bench_negative_runs [ROUNDS]          (default 3)

#include <algorithm>
#include <cstdio>
#include <ctime>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "Database.h"
#include "MergePreparation.h"
#include "MergedResponses.h"
#include "NegativeBulkRun.h"
#include "ResponseRequests.h"
#include "ResponseWriter.h"
#include "SchemaBuilder.h"
#include "TableCursor.h"

using namespace vespo;
namespace r = vespo::test::responses;

namespace {

constexpr int requests = 1000;
const QDate today(2026, 3, 7);

class SilentDialogs : public Dialogs
{
  public:
    void message(const QString&, const QString&, Icon) override {}
    Answer question(const QString&, const QString&, Buttons, Icon) override { return Answer::Yes; }
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFiles(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
};

QString codeOf(int i)
{
    return QStringLiteral("01234567890-BENCH%1").arg(i, 5, 10, QLatin1Char('0'));
}

// Ten requesting structures, so the merged side writes ten files.
QString structureOf(int i)
{
    return i % 2 ? QStringLiteral("S%1").arg(i % 10) : QStringLiteral("GDF%1").arg(i % 10);
}

bool fill(Database& db)
{
    Transaction t(db, Transaction::Kind::Writing);
    for (int i = 0; i < requests; ++i)
        if (!r::addRequest(db, codeOf(i), QStringLiteral("1"), QVariant()) ||
            db.exec(QStringLiteral(
                        "UPDATE A_DATIGENERALI SET CODICE_STRUTTURA_RICHIEDENTE=? WHERE CODICE_UNIVOCO=?"),
                    {structureOf(i), codeOf(i)}))
            return false;
    return !t.commit();
}

// The floor: each request's row read and its document written with the bare writer.
bool bare(Database& db, const QString& folder, bool merged)
{
    ResponseWriter::Settings settings;
    settings.today = today;
    settings.blanksAsEmpty = merged;
    TableCursor cursor(db, QStringLiteral("A_DATIGENERALI"),
                       QStringLiteral("SELECT * FROM A_DATIGENERALI WHERE CODICE_UNIVOCO=?"));
    if (!merged) {
        for (int i = 0; i < requests; ++i) {
            if (!cursor.exec({codeOf(i)}) || !cursor.next())
                return false;
            QFile file(QDir(folder).filePath(codeOf(i) + QStringLiteral("_RISPOSTA.xml")));
            if (!file.open(QIODevice::WriteOnly))
                return false;
            ResponseWriter writer(db, file, settings);
            if (writer.writeDocument(StoredRow(cursor.statement(), cursor.table()),
                                     ResponseWriter::Form::Short))
                return false;
        }
        return true;
    }
    for (int s = 0; s < 10; ++s) {
        QFile file(QDir(folder).filePath(QStringLiteral("group%1.xml").arg(s)));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        ResponseWriter writer(db, file, settings);
        StoredRow header;
        header.set(QStringLiteral("ENTE"), QStringLiteral("01234567890"));
        writer.startDocument();
        writer.writeHeader(header, requests / 10);
        int progressive = 0;
        for (int i = s; i < requests; i += 10) {
            if (!cursor.exec({codeOf(i)}) || !cursor.next())
                return false;
            if (writer.writeInvestigation(StoredRow(cursor.statement(), cursor.table()),
                                          ResponseWriter::Form::Short, ++progressive))
                return false;
        }
        if (!writer.endDocument())
            return false;
    }
    return true;
}

bool product(Database& db, const QString& folder, bool merged)
{
    SilentDialogs dialogs;
    RunSettings settings;
    settings.startDate = today.toString(QStringLiteral("dd/MM/yyyy"));
    settings.policy.set(AttachmentPolicy::Operation::Response, AttachmentPolicy::Mode::Never);
    if (!merged) {
        QStringList codes;
        for (int i = 0; i < requests; ++i)
            codes << codeOf(i);
        NegativeBulkRun::Options options;
        options.folder = folder;
        return NegativeBulkRun(db, dialogs, settings).run(codes, options).allWritten();
    }
    QList<MergePreparation::Request> marked;
    for (int i = 0; i < requests; ++i)
        marked.append(
            {codeOf(i), QStringLiteral("01234567890"), structureOf(i), QStringLiteral("Struttura")});
    if (MergePreparation(db).prepare(marked, today).error)
        return false;
    MergedResponses::Options options;
    options.replaceExisting = true;
    return MergedResponses(db, dialogs, settings).create(folder, options).complete();
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;
    QTemporaryDir folder;
    const QString original = folder.filePath(QStringLiteral("DataBase.sqlite"));
    {
        DbError error;
        auto db = Database::openSqlite(original, &error);
        if (!db || SchemaBuilder(*db).create() || !fill(*db)) {
            std::fprintf(stderr, "database non creato\n");
            return 1;
        }
    }
    bool allOk = true;
    for (const bool merged : {false, true}) {
        QList<double> bareMs, productMs, bareCpu, productCpu;
        for (int round = 0; round < rounds; ++round) {
            for (const bool isProduct : {round % 2 == 0, round % 2 != 0}) {
                const QString copy = folder.filePath(QStringLiteral("round.sqlite"));
                const QString out = folder.filePath(QStringLiteral("out"));
                QFile::remove(copy);
                QDir(out).removeRecursively();
                QDir().mkpath(out);
                if (!QFile::copy(original, copy))
                    return 1;
                DbError error;
                auto db = Database::openSqlite(copy, &error);
                QElapsedTimer timer;
                timer.start();
                const std::clock_t cpuStart = std::clock();
                const bool ok = db && (isProduct ? product(*db, out, merged) : bare(*db, out, merged));
                const double ms = double(timer.nsecsElapsed()) / 1e6;
                allOk = allOk && ok;
                (isProduct ? productMs : bareMs) << ms;
                (isProduct ? productCpu : bareCpu)
                    << 1000.0 * double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
            }
        }
        const double b = median(bareMs) / requests;
        const double p = median(productMs) / requests;
        std::printf("%s: %d richieste, scrittura nuda %.3f ms/richiesta, prodotto %.3f ms/richiesta, "
                    "rapporto %.2f (obiettivo <= 2: %s), rapporto del tempo di CPU %.2f\n",
                    merged ? "accorpate" : "singole", requests, b, p, p / b, p / b <= 2.0 ? "si" : "no",
                    median(productCpu) / median(bareCpu));
    }
    if (!allOk)
        std::fprintf(stderr, "una esecuzione non e' riuscita\n");
    return allOk ? 0 : 1;
}
