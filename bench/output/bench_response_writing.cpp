// Writes the positive response of one request whose account holds N transactions
// (10,000 and 100,000) with the response generator, and compares it with the bare
// floor of the same work: the same transaction rows read with one query through
// SQLite's C API and the same OPERAZIONE elements written with the same XML
// writer. Each side runs in a process of its own, so their peak memory is measured
// apart; the sides run alternately for several rounds and the medians are printed,
// with the ratio of the product's peak memory at 100,000 to that at 10,000
// transactions (flat memory: close to 1). The baseline's transaction list must
// appear byte for byte in the product's document.
//
//   bench_response_writing [ROUNDS]          (default 5)

#include <algorithm>
#include <cstdio>
#include <ctime>

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include "Database.h"
#include "ResponseGenerator.h"
#include "ResponseRequests.h"
#include "ResponseValues.h"
#include "SchemaBuilder.h"

#include "BenchMeasures.h"

using namespace vespo;
namespace r = vespo::test::responses;

namespace {

using bench::cpuMs;
using bench::median;
using bench::statusKb;

// The subject's fiscal code, used both for the subject row and for every transaction, so all
// transactions belong to one person.
const QString person = QStringLiteral("RSSMRA80A01H501U");
// The single account that holds every transaction; baseline filters on it as well.
const QString account = QStringLiteral("CC001");

// Appends the count itself, unpadded, so the 10,000 and 100,000 requests get distinct codes in one
// database; codeFor(10000) ends in BENCH10000.
QString codeFor(int transactions)
{
    return QStringLiteral("01234567890-BENCH%1").arg(transactions);
}

// These dialogs show nothing and answer every question No.
class SilentDialogs : public Dialogs
{
  public:
    void message(const QString&, const QString&, Icon) override {}
    Answer question(const QString&, const QString&, Buttons, Icon) override { return Answer::No; }
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFiles(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
};

// One request, one subject, one account with its transactions.
bool fill(Database& db, int transactions)
{
    const QString code = codeFor(transactions);
    Transaction t(db, Transaction::Kind::Writing);
    // Stores the request, its subject and the account. The && chain stops at the first failing
    // insert.
    bool ok = r::addRequest(db, code, QStringLiteral("1"), QStringLiteral("01/03/2026")) &&
              r::insert(db, QStringLiteral("B_SOGGETTI"),
                        {{QStringLiteral("CODICE_UNIVOCO"), code},
                         {QStringLiteral("TIPO"), QStringLiteral("PF")},
                         {QStringLiteral("CF"), person},
                         {QStringLiteral("PIVA"), QStringLiteral("")},
                         {QStringLiteral("NOME"), QStringLiteral("MARIO")},
                         {QStringLiteral("COGNOME"), QStringLiteral("ROSSI")}}) &&
              r::insert(db, QStringLiteral("B_RAPPORTI"),
                        {{QStringLiteral("CODICE_UNIVOCO"), code},
                         {QStringLiteral("CF"), person},
                         {QStringLiteral("PIVA"), QStringLiteral("")},
                         {QStringLiteral("NUMERO_RAPPORTO"), account},
                         {QStringLiteral("TIPO_RAPPORTO"), QStringLiteral("01")}});
    // A template movement whose keys decide the columns of the prepared INSERT; its values are
    // never stored.
    const QVariantMap first = r::movement(code, person, QStringLiteral(""), 1, QVariant(), 0, QString());
    // Only these keys plus NUMERO_RAPPORTO and PROG_OPE are inserted, so a key set on a row below
    // reaches the table only if the template already has it.
    QStringList columns = first.keys();
    columns << QStringLiteral("NUMERO_RAPPORTO") << QStringLiteral("PROG_OPE");
    // Prepared once and executed per row inside the one writing transaction, so 100,000 inserts
    // share a single commit.
    Statement insert = db.prepareInsert(QStringLiteral("B_OPERAZIONI"), columns);
    // ok ends the loop at the first failed insert.
    for (int i = 1; ok && i <= transactions; ++i) {
        // Values vary with i. The date argument cycles over 300 days from a fixed first day. The
        // amount is i*37 mod 100000 in hundredths, so i = 3 gives 1.11 and i = 2703 gives 0.11.
        // The sign is - only when i is a multiple of 3.
        QVariantMap row =
            r::movement(code, person, QStringLiteral(""), 0, QDate(2024, 1, 1).addDays(i % 300),
                        (i * 37 % 100000) / 100.0, i % 3 ? QStringLiteral("+") : QStringLiteral("-"));
        // The registration date cycles over 365 days, a different period from the one above, so
        // the two dates drift apart across rows.
        row.insert(QStringLiteral("DATA_REGISTRAZIONE"), QDate(2024, 1, 1).addDays(i % 365));
        row.insert(QStringLiteral("DESCRIZIONE"),
                   QStringLiteral("Bonifico a favore di fornitore n. %1").arg(i));
        row.insert(QStringLiteral("NUMERO_RAPPORTO"), account);
        // PROG_OPE numbers the rows from 1 and is the ORDER BY key that fixes the order of the
        // baseline's transaction list.
        row.insert(QStringLiteral("PROG_OPE"), i);
        QVariantList values;
        // Values follow the order of the column list, which is the order the INSERT was prepared
        // with.
        for (const QString& c : std::as_const(columns))
            values << row.value(c);
        ok = insert.exec(values);
    }
    // As used here, commit yields a true value on failure.
    return ok && !t.commit();
}

// The date rule on the engine's stored form "yyyy-MM-dd ...": ddmmyyyy.
QString isoToDdmmyyyy(const char* text, int size)
{
    // Text shorter than ten bytes becomes eight zeros. This includes a NULL column, whose size is
    // 0.
    if (size < 10)
        return QStringLiteral("00000000");
    // Picks the characters by position from YYYY-MM-DD...: bytes 8-9, then 5-6, then 0-3, so
    // YYYY-MM-DD becomes DDMMYYYY. Only the positions are used, not the separators.
    char out[8] = {text[8], text[9], text[5], text[6], text[0], text[1], text[2], text[3]};
    return QString::fromLatin1(out, 8);
}

// Reads column i as UTF-8 with its byte length. A NULL column has a null pointer and zero bytes,
// which gives an empty string.
QString column(sqlite3_stmt* s, int i)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)),
                             sqlite3_column_bytes(s, i));
}

// The floor: one query, the same OPERAZIONE elements with the same writer.
bool baseline(const QString& databaseFile, const QString& code, const QString& out)
{
    sqlite3* db = nullptr;
    sqlite3_stmt* s = nullptr;
    // The database is opened read-only. A failed open or prepare makes the floor return false.
    if (sqlite3_open_v2(QFile::encodeName(databaseFile).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
            SQLITE_OK ||
        sqlite3_prepare_v2(db,
                           "SELECT CODICE_INDAGINE, DATA_REGISTRAZIONE, DIVISA, DATA_VALUTA, SEGNO, IMPORTO, "
                           "DESCRIZIONE, CF_ESECUTORE, NOME_ESECUTORE, COGNOME_ESECUTORE FROM B_OPERAZIONI "
                           "WHERE CODICE_UNIVOCO=? AND NUMERO_RAPPORTO=? ORDER BY PROG_OPE",
                           -1, &s, nullptr) != SQLITE_OK)
        return false;
    const QByteArray c = code.toUtf8();
    const QByteArray a = account.toUtf8();
    // SQLITE_TRANSIENT copies the bound bytes at bind time.
    sqlite3_bind_text(s, 1, c.constData(), int(c.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 2, a.constData(), int(a.size()), SQLITE_TRANSIENT);
    QFile file(out);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QXmlStreamWriter xml(&file);
    // Writes an element only when ResponseValues::blank rejects its text, so a blank field
    // produces no element at all.
    const auto leaf = [&](const QString& name, const QString& text) {
        if (!ResponseValues::blank(text))
            xml.writeTextElement(name, text);
    };
    // Only the ELENCO_OPERAZIONI element is written, with no XML declaration or enclosing
    // document. The result is a fragment that main then looks for inside the product's full
    // document.
    xml.writeStartElement(QStringLiteral("ELENCO_OPERAZIONI"));
    // Rows arrive ordered by PROG_OPE. The loop ends on SQLITE_DONE or on any other result that is
    // not a row.
    while (sqlite3_step(s) == SQLITE_ROW) {
        xml.writeStartElement(QStringLiteral("OPERAZIONE"));
        // CODICE_EXTRACONTO is written as 1 for every transaction.
        leaf(QStringLiteral("CODICE_EXTRACONTO"), QStringLiteral("1"));
        leaf(QStringLiteral("CODICE_INDAGINE"), column(s, 0));
        leaf(QStringLiteral("DATA_REGISTRAZIONE"),
             isoToDdmmyyyy(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)),
                           sqlite3_column_bytes(s, 1)));
        leaf(QStringLiteral("DIVISA"), column(s, 2));
        leaf(QStringLiteral("DATA_VALUTA"),
             isoToDdmmyyyy(reinterpret_cast<const char*>(sqlite3_column_text(s, 3)),
                           sqlite3_column_bytes(s, 3)));
        // The sign text and the double amount are formatted by ResponseValues before the blank
        // test in leaf.
        leaf(QStringLiteral("SEGNO"), ResponseValues::sign(column(s, 4)));
        leaf(QStringLiteral("IMPORTO"), ResponseValues::amount(sqlite3_column_double(s, 5)));
        leaf(QStringLiteral("DESCRIZIONE_OPERAZIONE"), column(s, 6));
        leaf(QStringLiteral("CF_ESECUTORE_OPERAZIONE"), column(s, 7));
        leaf(QStringLiteral("NOME_ESECUTORE_OPERAZIONE"), column(s, 8));
        leaf(QStringLiteral("COGNOME_ESECUTORE_OPERAZIONE"), column(s, 9));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    sqlite3_finalize(s);
    sqlite3_close(db);
    // The statement and connection are released first, and success is whether the buffered bytes
    // are flushed to the file. The QFile closes when it goes out of scope.
    return file.flush();
}

// Body of a child process. It runs one side and prints one line, "wallMs cpuMs peakKb ok", which
// main's run lambda splits on spaces. A process of its own keeps each side's allocations out of
// the other's peak.
int child(const QString& mode, const QString& databaseFile, int transactions, const QString& out)
{
    QElapsedTimer timer;
    timer.start();
    // cpuMs is sampled before and after the work, so the difference covers this side alone.
    const double cpuStart = cpuMs();
    bool ok = false;
    if (mode == QLatin1String("baseline")) {
        ok = baseline(databaseFile, codeFor(transactions), out);
    } else {
        DbError error;
        auto db = Database::openSqlite(databaseFile, &error);
        SilentDialogs dialogs;
        RunSettings settings;
        settings.startDate = QStringLiteral("07/03/2026");
        settings.policy.set(AttachmentPolicy::Operation::Response, AttachmentPolicy::Mode::Never);
        ResponseGenerator generator(*db, dialogs, settings);
        ResponseGenerator::Options options;
        options.path = out;
        options.quiet = true;
        // Positive mode writes the response to options.path, the file that main later searches for
        // the baseline fragment.
        ok = db && generator.run(codeFor(transactions), ResponseGenerator::Mode::Positive, options).written();
    }
    const qint64 ms = timer.elapsed();
    // statusKb is asked for the VmHWM: field, which on Linux is the process's peak resident memory
    // in kB.
    std::printf("%lld %.0f %ld %d\n", static_cast<long long>(ms), cpuMs() - cpuStart, statusKb("VmHWM:"),
                ok ? 1 : 0);
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Exactly six arguments with --child as the first select a child run, taking mode, database,
    // transaction count and output path.
    if (args.size() == 6 && args[1] == QLatin1String("--child"))
        return child(args[2], args[3], args[4].toInt(), args[5]);
    // Without an argument, five rounds run; an argument is taken as toInt gives it.
    const int rounds = args.size() > 1 ? args[1].toInt() : 5;

    QTemporaryDir folder;
    // For profiling one side: the folder is kept and named.
    if (qEnvironmentVariableIsSet("VESPO_BENCH_KEEP")) {
        folder.setAutoRemove(false);
        std::printf("cartella: %s\n", qPrintable(folder.path()));
    }
    const QString databaseFile = folder.filePath(QStringLiteral("DataBase.sqlite"));
    {
        DbError error;
        auto db = Database::openSqlite(databaseFile, &error);
        if (!db || SchemaBuilder(*db).create()) {
            std::fprintf(stderr, "database non creato\n");
            return 1;
        }
        // Both requests go into the one database, told apart by codeFor, so every child reads the
        // same file.
        for (int n : {10000, 100000})
            if (!fill(*db, n)) {
                std::fprintf(stderr, "dati non scritti\n");
                return 1;
            }
    }
    // One child's parsed line. A missing field parses as 0, and ok stays false.
    struct Run
    {
        double ms = 0;
        double cpu = 0;
        double peak = 0;
        bool ok = false;
    };
    const auto run = [&](const QString& mode, int n) {
        QProcess p;
        p.start(app.applicationFilePath(),
                {QStringLiteral("--child"), mode, databaseFile, QString::number(n),
                 folder.filePath(mode + QString::number(n) + QStringLiteral(".xml"))});
        // Waits with no timeout for the child to finish.
        p.waitForFinished(-1);
        // The child's line is split on single spaces into ms, cpu, peak and ok, in that order.
        const QStringList f =
            QString::fromLatin1(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
        // The child's error output is passed through to this process's stderr.
        std::fputs(p.readAllStandardError().constData(), stderr);
        return Run{f.value(0).toDouble(), f.value(1).toDouble(), f.value(2).toDouble(),
                   f.value(3) == QLatin1String("1")};
    };
    std::printf("risposta positiva di una indagine con 10.000 e 100.000 operazioni, %d giri alternati\n",
                rounds);
    std::fflush(stdout);
    QList<double> timeRatio, cpuRatio, memoryRatio, flat, productMs, baseMs, productCpu, baseCpu, productPeak,
        basePeak;
    bool allOk = true;
    for (int round = 0; round < rounds; ++round) {
        Run base, product, small;
        // Even rounds start with the baseline and odd rounds with the product, so neither side
        // always runs first.
        if (round % 2 == 0) {
            base = run(QStringLiteral("baseline"), 100000);
            product = run(QStringLiteral("product"), 100000);
        } else {
            product = run(QStringLiteral("product"), 100000);
            base = run(QStringLiteral("baseline"), 100000);
        }
        // The product at 10,000 runs every round after the pair, and its peak is the denominator
        // of the flat-memory ratio.
        small = run(QStringLiteral("product"), 10000);
        allOk = allOk && base.ok && product.ok && small.ok;
        std::printf(
            "giro %d: baseline %6.0f ms (cpu %6.0f) %7.0f kB, prodotto %6.0f ms (cpu %6.0f) %7.0f kB, "
            "prodotto a 10.000 %7.0f kB\n",
            round + 1, base.ms, base.cpu, base.peak, product.ms, product.cpu, product.peak, small.peak);
        std::fflush(stdout);
        baseMs << base.ms;
        productMs << product.ms;
        basePeak << base.peak;
        productPeak << product.peak;
        // Each ratio is formed per round, and a zero denominator records 0. The printed ratios are
        // medians of these per-round values, not ratios of medians.
        timeRatio << (base.ms > 0 ? product.ms / base.ms : 0);
        cpuRatio << (base.cpu > 0 ? product.cpu / base.cpu : 0);
        baseCpu << base.cpu;
        productCpu << product.cpu;
        memoryRatio << (base.peak > 0 ? product.peak / base.peak : 0);
        flat << (small.peak > 0 ? product.peak / small.peak : 0);
    }
    // These files hold the last round's output, because each run rewrites mode plus n plus .xml.
    QFile b(folder.filePath(QStringLiteral("baseline100000.xml")));
    QFile p(folder.filePath(QStringLiteral("product100000.xml")));
    // The baseline's whole fragment must occur as one contiguous byte sequence in the product's
    // document. A single differing byte anywhere in the transaction list prints NO.
    const bool same =
        b.open(QIODevice::ReadOnly) && p.open(QIODevice::ReadOnly) && p.readAll().contains(b.readAll());
    std::printf("baseline (C API, una query):  %6.0f ms  cpu %6.0f ms  picco memoria %7.0f kB\n",
                median(baseMs), median(baseCpu), median(basePeak));
    std::printf("prodotto (generatore):        %6.0f ms  cpu %6.0f ms  picco memoria %7.0f kB\n",
                median(productMs), median(productCpu), median(productPeak));
    std::printf("esecuzioni riuscite: %s, operazioni uguali alla baseline: %s\n", allOk ? "sì" : "NO",
                same ? "sì" : "NO");
    const double ratio = median(timeRatio);
    std::printf("tempo prodotto / baseline (mediana):   %.2f  obiettivo <= 2: %s\n", ratio,
                ratio <= 2 ? "raggiunto" : "non raggiunto");
    const double cpu = median(cpuRatio);
    std::printf("tempo cpu prodotto / baseline (mediana): %.2f  obiettivo <= 2: %s (non risente dei processi "
                "che dividono i core)\n",
                cpu, cpu <= 2 ? "raggiunto" : "non raggiunto");
    std::printf("memoria prodotto / baseline (mediana): %.2f\n", median(memoryRatio));
    std::printf("memoria del prodotto 100.000 / 10.000 operazioni (mediana): %.2f (piatta se vicina a 1)\n",
                median(flat));
    // The exit status is 0 in every case. Success and equality show only in the printed lines.
    return 0;
}
