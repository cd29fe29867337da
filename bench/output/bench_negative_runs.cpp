// Answers 1,000 requests negatively, in single files (the negative run) and in
// merged files (preparation and creation), and compares each with the bare floor
// of the same work. Single files: each request's row read, its document written
// with the same response writer to a temporary file with plain file I/O and synced,
// the row updated through SQLite's C API with statements prepared once, the file
// renamed into place and the update committed: one durable commit per request, as
// the product makes. Merged files: the same rows read and the same documents
// written to plain files, nothing recorded. The sides alternate for several rounds,
// each on a fresh copy of the database; the medians of time per request and their
// ratio are printed (goal: at most 2x), with the ratio of CPU time.
//
//   bench_negative_runs [ROUNDS]          (default 3)

#include <algorithm>
#include <cstdio>
#include <ctime>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDriver>
#include <QTemporaryDir>

#include "Database.h"
#include "MergePreparation.h"
#include "MergedResponses.h"
#include "NegativeBulkRun.h"
#include "ResponseRequests.h"
#include "ResponseWriter.h"
#include "SchemaBuilder.h"
#include "TableCursor.h"

#include "BenchMeasures.h"

using namespace vespo;
namespace r = vespo::test::responses;

namespace {

using bench::median;

// Each run answers this many requests. The printed times are the medians divided by it, and the
// merged side splits it into ten groups of requests / 10.
constexpr int requests = 1000;
// A fixed answering date, so both sides write the same date text in every round.
const QDate today(2026, 3, 7);

// These dialogs never show anything. Messages are dropped, every question is answered Yes, and
// every file or folder chooser returns nothing, so a run proceeds without a user.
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

// Builds the code of request i with i padded to five digits with zeros; for example, codeOf(42)
// ends in BENCH00042. The fill and both sides all use it, so they address the same rows.
QString codeOf(int i)
{
    return QStringLiteral("01234567890-BENCH%1").arg(i, 5, 10, QLatin1Char('0'));
}

// Ten requesting structures, so the merged side writes ten files.
QString structureOf(int i)
{
    // Odd i gives S and even i gives GDF, each followed by the last digit: 3 gives S3 and 4 gives
    // GDF4. The last digit has the same parity as i, so the ten values S1, S3, S5, S7, S9, GDF0,
    // GDF2, GDF4, GDF6 and GDF8 each cover requests / 10 requests.
    return i % 2 ? QStringLiteral("S%1").arg(i % 10) : QStringLiteral("GDF%1").arg(i % 10);
}

// Stores every request and its requesting structure in one writing transaction. As used here,
// Database::exec and Transaction::commit yield a true value on failure, hence the unnegated exec
// and the negated commit. Any failure returns false at once.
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

// One statement of the floor, prepared once on the connection's own handle.
class BareStatement
{
  public:
    // Prepares the statement once. On failure m_stmt stays null, which ready() reports, so callers
    // check ready() before binding or running.
    BareStatement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr); }
    ~BareStatement() { sqlite3_finalize(m_stmt); }
    BareStatement(const BareStatement&) = delete;
    BareStatement& operator=(const BareStatement&) = delete;
    bool ready() const { return m_stmt != nullptr; }
    void text(int n, const QByteArray& value)
    {
        // SQLITE_TRANSIENT makes SQLite copy the bytes at bind time, so the QByteArray passed in
        // may be a temporary that is gone before run().
        sqlite3_bind_text(m_stmt, n, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    }
    void real(int n, double value) { sqlite3_bind_double(m_stmt, n, value); }
    bool run()
    {
        // The statement is reset right after stepping, whatever the result, so the same prepared
        // statement can run again for the next request. Its bindings survive the reset.
        const int result = sqlite3_step(m_stmt);
        sqlite3_reset(m_stmt);
        // Only SQLITE_DONE counts as success, because these statements are BEGIN, COMMIT and
        // UPDATEs, which return no rows.
        return result == SQLITE_DONE;
    }

  private:
    sqlite3_stmt* m_stmt = nullptr;
};

// Writes text to path with plain POSIX calls, truncating any existing file, and fsyncs it before
// closing, so a true result means the bytes were synced. A short write, a failed fsync or a failed
// close each give false, and fsync and close are still attempted after a failed write.
bool writeSynced(const QString& path, const QByteArray& text)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    bool ok = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ok = ::fsync(fd) == 0 && ok;
    return ::close(fd) == 0 && ok;
}

// The floor of single files: the product's work per request done bare.
bool bareSingles(Database& db, const QString& folder)
{
    ResponseWriter::Settings settings;
    settings.today = today;
    TableCursor cursor(db, QStringLiteral("A_DATIGENERALI"),
                       QStringLiteral("SELECT * FROM A_DATIGENERALI WHERE CODICE_UNIVOCO=?"));
    // Reaches the raw sqlite3 handle behind the Qt SQL driver. The QVariant is taken as that
    // handle only when its type name is sqlite3*; otherwise the floor returns false.
    const QVariant native = db.handle().driver()->handle();
    sqlite3* handle =
        qstrcmp(native.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3* const*>(native.data()) : nullptr;
    if (!handle)
        return false;
    // BEGIN IMMEDIATE takes the write lock when each request's transaction opens, not at its first
    // UPDATE.
    BareStatement begin(handle, "BEGIN IMMEDIATE");
    BareStatement commit(handle, "COMMIT");
    BareStatement row(handle,
                      "UPDATE A_DATIGENERALI SET ENTE=?, ESISTONO_RAPPORTI=?, ESISTONO_OEXTRA=?, "
                      "DATA_RISPOSTA=?, DTRIS=?, NUMERO_PROGRESSIVO=?, NUMERO_TOTALE=?, XML_CREATO=?, "
                      "DIA_ESITO=? WHERE CODICE_UNIVOCO=?");
    // Sets the currency only on the request's operations whose currency is NULL or, once trimmed
    // of spaces, equal to the third parameter. That parameter is bound to the empty string below.
    BareStatement currency(handle, "UPDATE A_OPERAZIONI SET DIVISA=? WHERE CODICE_UNIVOCO=? AND (DIVISA IS "
                                   "NULL OR LTRIM(RTRIM(DIVISA))=?)");
    // Sets a zero amount only where the amount is NULL, leaving stored amounts untouched.
    BareStatement amount(handle,
                         "UPDATE A_OPERAZIONI SET IMPORTO=? WHERE CODICE_UNIVOCO=? AND IMPORTO IS NULL");
    if (!begin.ready() || !commit.ready() || !row.ready() || !currency.ready() || !amount.ready())
        return false;
    // Both date texts are built once outside the loop: the answer date as dd/MM/yyyy followed by "
    // (Negativa)", and the sortable form yyyyMMdd.
    const QByteArray answered =
        (today.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" (Negativa)")).toUtf8();
    const QByteArray sortable = today.toString(QStringLiteral("yyyyMMdd")).toUtf8();
    for (int i = 0; i < requests; ++i) {
        const QString code = codeOf(i);
        const QByteArray key = code.toUtf8();
        // exec binds the request code, and next() must find its row. A missing row stops the floor
        // with false.
        if (!cursor.exec({code}) || !cursor.next())
            return false;
        QBuffer document;
        document.open(QIODevice::WriteOnly);
        // The writer renders the whole document into memory first. As its use here shows,
        // writeDocument yields a true value on failure.
        ResponseWriter writer(db, document, settings);
        if (writer.writeDocument(StoredRow(cursor.statement(), cursor.table()), ResponseWriter::Form::Short))
            return false;
        const QString path = QDir(folder).filePath(code + QStringLiteral("_RISPOSTA.xml"));
        const QString temp = path + QStringLiteral(".tmp");
        // The document is written and synced under a temporary name before BEGIN runs, so this
        // file I/O happens outside the transaction.
        if (!writeSynced(temp, document.data()))
            return false;
        if (!begin.run())
            return false;
        // The nine texts are bound in order to ENTE through DIA_ESITO. The code follows as the
        // tenth parameter, the WHERE key. Every value, including the numeric-looking flags, is
        // bound as text.
        const QByteArray values[] = {"01234567890", "0", "0", answered, sortable, "1", "1", "1", "0"};
        for (int v = 0; v < 9; ++v)
            row.text(v + 1, values[v]);
        row.text(10, key);
        currency.text(1, "EUR");
        currency.text(2, key);
        currency.text(3, "");
        amount.real(1, 0.0);
        amount.text(2, key);
        // All three updates must end with SQLITE_DONE. An update that matches no row still ends
        // that way, so a request without operations is not an error.
        if (!row.run() || !currency.run() || !amount.run())
            return false;
        // The temporary file is renamed onto its final name before COMMIT, so by the time the row
        // recording the answer is committed, the document already sits under that name.
        if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0 ||
            !commit.run())
            return false;
    }
    return true;
}

// The floor: each request's row read and its document written with the bare writer.
bool bare(Database& db, const QString& folder, bool merged)
{
    // Single files have their own floor; everything below is the merged floor.
    if (!merged)
        return bareSingles(db, folder);
    ResponseWriter::Settings settings;
    settings.today = today;
    // Always true here, since this path is reached only when merged is true.
    settings.blanksAsEmpty = merged;
    TableCursor cursor(db, QStringLiteral("A_DATIGENERALI"),
                       QStringLiteral("SELECT * FROM A_DATIGENERALI WHERE CODICE_UNIVOCO=?"));
    // Group file s takes the requests with i mod 10 equal to s. Because structureOf depends only
    // on the last digit of i, every request in one file shares one structure.
    for (int s = 0; s < 10; ++s) {
        QFile file(QDir(folder).filePath(QStringLiteral("group%1.xml").arg(s)));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        ResponseWriter writer(db, file, settings);
        StoredRow header;
        header.set(QStringLiteral("ENTE"), QStringLiteral("01234567890"));
        writer.startDocument();
        // The header announces requests / 10 investigations. The loop below writes exactly that
        // many, since i runs s, s+10 and so on below requests, which is 100 values with 1000
        // requests.
        writer.writeHeader(header, requests / 10);
        int progressive = 0;
        for (int i = s; i < requests; i += 10) {
            if (!cursor.exec({codeOf(i)}) || !cursor.next())
                return false;
            // Progressive numbers run from 1 to 100 within each file. Like writeDocument,
            // writeInvestigation yields a true value on failure.
            if (writer.writeInvestigation(StoredRow(cursor.statement(), cursor.table()),
                                          ResponseWriter::Form::Short, ++progressive))
                return false;
        }
        // Unlike the writer calls above, endDocument is treated as true on success.
        if (!writer.endDocument())
            return false;
    }
    return true;
}

// Runs the product on its own copy of the database. The single side uses NegativeBulkRun over all
// codes at once; the merged side runs MergePreparation and then MergedResponses. Response
// attachments are set to Never on both sides.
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
    // Preparation marks every request with the fixed code, its structure and a fixed description
    // before creation. An error stops the merged side with false.
    if (MergePreparation(db).prepare(marked, today).error)
        return false;
    MergedResponses::Options options;
    options.replaceExisting = true;
    return MergedResponses(db, dialogs, settings).create(folder, options).complete();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A ROUNDS argument that is not a positive number falls back to one round, so both 0 and abc
    // give 1.
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;
    QTemporaryDir folder;
    // The database is built and filled once. Each run below works on a copy of it, so no run sees
    // another run's changes.
    const QString original = folder.filePath(QStringLiteral("DataBase.sqlite"));
    {
        DbError error;
        auto db = Database::openSqlite(original, &error);
        // SchemaBuilder::create yields a true value on failure, as used here. The enclosing scope
        // closes this connection before the file is first copied.
        if (!db || SchemaBuilder(*db).create() || !fill(*db)) {
            std::fprintf(stderr, "database non creato\n");
            return 1;
        }
    }
    bool allOk = true;
    // Single files are measured first, then merged files, each with its own lists of timings.
    for (const bool merged : {false, true}) {
        QList<double> bareMs, productMs, bareCpu, productCpu;
        for (int round = 0; round < rounds; ++round) {
            // Even rounds run the product first and odd rounds the floor first, so neither side
            // always goes first. Round 0 yields the order {true, false}.
            for (const bool isProduct : {round % 2 == 0, round % 2 != 0}) {
                const QString copy = folder.filePath(QStringLiteral("round.sqlite"));
                const QString out = folder.filePath(QStringLiteral("out"));
                // Every run starts from a fresh copy of the filled database and an empty output
                // folder.
                QFile::remove(copy);
                QDir(out).removeRecursively();
                QDir().mkpath(out);
                if (!QFile::copy(original, copy))
                    return 1;
                DbError error;
                // The connection is opened before the timer starts, so opening is not measured.
                auto db = Database::openSqlite(copy, &error);
                QElapsedTimer timer;
                timer.start();
                // std::clock gives the processor time used by this process, which other processes
                // sharing the cores do not stretch as they stretch wall time.
                const std::clock_t cpuStart = std::clock();
                const bool ok = db && (isProduct ? product(*db, out, merged) : bare(*db, out, merged));
                const double ms = double(timer.nsecsElapsed()) / 1e6;
                // A failed run still has its times recorded, but it makes the exit status 1.
                allOk = allOk && ok;
                (isProduct ? productMs : bareMs) << ms;
                (isProduct ? productCpu : bareCpu)
                    << 1000.0 * double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
            }
        }
        // Medians are taken over the rounds and then divided by requests, so a median of 1500 ms
        // gives 1.500 ms per request.
        const double b = median(bareMs) / requests;
        // The CPU ratio divides the median totals directly. Dividing both by requests would give
        // the same ratio.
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
