// Loads generated diagnostic receipts into a database holding stored requests with
// the receipt loader, and compares it with the bare floor of the same work: a
// streaming XML reader and SQLite's C API, the SELECT and UPDATE prepared once, one
// transaction, the same rows changed (compared after the first round). Each receipt
// names two requests, one stored and one not. Before every run the receipt columns
// are emptied again; the sides alternate which goes first, and the medians are printed.
//
//   bench_receipt_loading [RECEIPTS [REQUESTS [ROUNDS]]]   (default 1000, 10000, 5)

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>

#include <sqlite3.h>

#include "Database.h"
#include "Installer.h"
#include "ReceiptLoader.h"
#include "Startup.h"

#include "BenchMeasures.h"

using namespace vespo;

namespace {

using bench::median;

// These dialogs show nothing, answer every question No, and every chooser returns nothing.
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

// Builds a request identifier as the fixed prefix followed by n padded to eleven digits; n = 42
// gives the prefix, then 00000000042. The stored keys and the receipt contents both come from this
// function, so they match.
QByteArray requestId(int n)
{
    return "00R4M" + QByteArray::number(n).rightJustified(11, '0');
}

// Builds receipt n as bytes with CRLF line ends. When n is divisible by 4, the receipt carries
// ERR12; otherwise it carries OK. The baseline therefore keeps the anomaly text for a quarter of
// the receipts and empties it for the rest.
QByteArray receiptFile(int n, int requests)
{
    const QByteArray number = QByteArray::number(n);
    QByteArray x =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<RICEVUTA_DIAGNOSTICO>\r\n <INTESTAZIONE>\r\n"
        "  <CF_OPERATORE>12345678901</CF_OPERATORE>\r\n"
        "  <IDENTIFICATIVO_RICEVUTA>RIC-" +
        number +
        "</IDENTIFICATIVO_RICEVUTA>\r\n  <DATA_ELABORAZIONE>09032026</DATA_ELABORAZIONE>\r\n"
        " </INTESTAZIONE>\r\n <MESSAGGIO>\r\n  <INDIRIZZO>indagini@pec.example.it</INDIRIZZO>\r\n"
        "  <MSG_ID>opec." +
        number + "@pec.example.it</MSG_ID>\r\n  <OGGETTO>Esito elaborazione risposta " + number +
        "</OGGETTO>\r\n </MESSAGGIO>\r\n <ESITO>\r\n  <CODICE_DIAGNOSTICO>" +
        (n % 4 == 0 ? QByteArray("ERR12") : QByteArray("OK")) +
        "</CODICE_DIAGNOSTICO>\r\n  <DESCRIZIONE_ANOMALIA>Record " + number +
        ": campo non valido</DESCRIZIONE_ANOMALIA>\r\n </ESITO>\r\n <INDAGINI>\r\n";
    // One stored request (spread over the table) and one unknown.
    x += "  <IDENTIFICATIVO_RICHIESTA>" + requestId(int((qint64(n) * 7919) % requests)) +
         "</IDENTIFICATIVO_RICHIESTA>\r\n";
    // The stored identifier above is (n*7919) mod requests, computed in 64 bits. With 10,000
    // requests, n = 3 gives 3757. Because 7919 shares no factor with 10,000, the first 10,000
    // receipts hit distinct requests. This second identifier, requests + n, lies above every
    // stored index from 0 to requests-1, so it is never found.
    x += "  <IDENTIFICATIVO_RICHIESTA>" + requestId(requests + n) + "</IDENTIFICATIVO_RICHIESTA>\r\n";
    x += " </INDAGINI>\r\n</RICEVUTA_DIAGNOSTICO>\r\n";
    return x;
}

// Runs SQL text without parameters. On failure it prints SQLite's message and frees it with
// sqlite3_free.
bool exec(sqlite3* db, const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    std::fprintf(stderr, "%s\n", message);
    sqlite3_free(message);
    return false;
}

void bind(sqlite3_stmt* stmt, int i, const QByteArray& value)
{
    // SQLITE_STATIC makes SQLite keep the pointer instead of copying, so value must stay alive
    // until the statement is stepped. Every caller here steps before its array goes out of scope.
    sqlite3_bind_text(stmt, i, value.constData(), int(value.size()), SQLITE_STATIC);
}

// The baseline: a streaming reader, the C API, statements prepared once, one transaction.
bool baseline(sqlite3* db, const QStringList& files)
{
    // The receipt fields the baseline keeps, by element name; only the first occurrence of each is
    // used.
    static const QStringList names{
        "CF_OPERATORE", "DATA_ELABORAZIONE", "CODICE_DIAGNOSTICO",  "IDENTIFICATIVO_RICEVUTA", "INDIRIZZO",
        "MSG_ID",       "OGGETTO",           "DESCRIZIONE_ANOMALIA"};
    sqlite3_stmt* find = nullptr;
    sqlite3_stmt* update = nullptr;
    // Looks up a request's stored row; only whether a row exists matters.
    sqlite3_prepare_v2(db, "SELECT DIA_RICEVUTA FROM A_DATIGENERALI WHERE CODICE_UNIVOCO=?", -1, &find,
                       nullptr);
    sqlite3_prepare_v2(db,
                       "UPDATE A_DATIGENERALI SET DIA_DATA=?, DIA_ESITO=?, DIA_RICEVUTA=?, DIA_INDIRIZZO=?, "
                       "DIA_IDMSG=?, DIA_OGGETTO=?, DIA_ANOMALIA=? WHERE CODICE_UNIVOCO=?",
                       -1, &update, nullptr);
    // All updates from all files share one transaction.
    bool ok = exec(db, "BEGIN");
    int updated = 0;
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        // first keeps the first text seen for each wanted element, and ids collects every request
        // identifier in document order.
        QHash<QString, QByteArray> first;
        QList<QByteArray> ids;
        QXmlStreamReader xml(&file);
        QString text;
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                // Text is cleared at every start and end tag and gathered in between. At a leaf's
                // end tag it therefore holds the leaf's full content, even when the reader splits
                // that content into several Characters tokens.
                text.clear();
            } else if (token == QXmlStreamReader::Characters) {
                text += xml.text();
            } else if (token == QXmlStreamReader::EndElement) {
                const QString name = xml.name().toString();
                if (name == QLatin1String("IDENTIFICATIVO_RICHIESTA"))
                    ids << text.toUtf8();
                else if (names.contains(name) && !first.contains(name))
                    first.insert(name, text.toUtf8());
                text.clear();
            }
        }
        const QByteArray outcome = first.value(QStringLiteral("CODICE_DIAGNOSTICO"));
        // An OK outcome stores an empty anomaly; any other code stores the text of
        // DESCRIZIONE_ANOMALIA.
        const QByteArray anomaly =
            outcome == "OK" ? QByteArray("") : first.value(QStringLiteral("DESCRIZIONE_ANOMALIA"));
        // Seven values in the UPDATE's parameter order, DIA_DATA through DIA_ANOMALIA. The key is
        // bound separately as parameter 8.
        const QByteArray values[] = {first.value(QStringLiteral("DATA_ELABORAZIONE")),
                                     outcome,
                                     first.value(QStringLiteral("IDENTIFICATIVO_RICEVUTA")),
                                     first.value(QStringLiteral("INDIRIZZO")),
                                     first.value(QStringLiteral("MSG_ID")),
                                     first.value(QStringLiteral("OGGETTO")),
                                     anomaly};
        for (const QByteArray& id : std::as_const(ids)) {
            // The stored key is the receipt's CF_OPERATORE, a hyphen and the request identifier,
            // the same shape that main inserts.
            const QByteArray key = first.value(QStringLiteral("CF_OPERATORE")) + '-' + id;
            bind(find, 1, key);
            const bool found = sqlite3_step(find) == SQLITE_ROW;
            sqlite3_reset(find);
            // Identifiers with no stored row are skipped and are not counted as errors.
            if (!found)
                continue;
            for (int i = 0; i < 7; ++i)
                bind(update, i + 1, values[i]);
            bind(update, 8, key);
            // A failed update clears ok, but the loop goes on. updated counts every attempted
            // update.
            ok = sqlite3_step(update) == SQLITE_DONE && ok;
            sqlite3_reset(update);
            ++updated;
        }
    }
    sqlite3_finalize(find);
    sqlite3_finalize(update);
    // Returns false if COMMIT fails, if any update failed, or if no request was found at all.
    return exec(db, "COMMIT") && ok && updated > 0;
}

// Reads every request's receipt columns in key order as rows joined with |, to compare the two
// sides' effects. A NULL column becomes empty text, so NULL and '' compare equal.
QByteArrayList dump(sqlite3* db)
{
    QByteArrayList rows;
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT CODICE_UNIVOCO, DIA_DATA, DIA_ESITO, DIA_RICEVUTA, DIA_INDIRIZZO, DIA_IDMSG, "
                       "DIA_OGGETTO, DIA_ANOMALIA FROM A_DATIGENERALI ORDER BY CODICE_UNIVOCO",
                       -1, &q, nullptr);
    while (sqlite3_step(q) == SQLITE_ROW) {
        QByteArray row;
        for (int c = 0; c < 8; ++c)
            row += '|' + QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(q, c)));
        rows << row;
    }
    sqlite3_finalize(q);
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Receipts, stored requests and rounds come from the arguments in that order, with defaults
    // 1000, 10000 and 5.
    const int receipts = args.value(1, QStringLiteral("1000")).toInt();
    const int requests = args.value(2, QStringLiteral("10000")).toInt();
    const int rounds = args.value(3, QStringLiteral("5")).toInt();

    QTemporaryDir home;
    SilentDialogs quiet;
    Installer installer(home.path(), quiet);
    // The installer creates the home with its database. Any result other than Created stops the
    // benchmark.
    if (installer.install() != Installer::Result::Created) {
        std::fprintf(stderr, "installazione non riuscita: %s\n", qPrintable(installer.error()));
        return 1;
    }
    const QString databaseFile = Startup::databaseFile(home.path());
    sqlite3* raw = nullptr;
    // A second, raw connection to the same file runs the fill, the resets, the dumps and the
    // baseline, alongside the Database connection that the loader uses.
    sqlite3_open_v2(QFile::encodeName(databaseFile).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    // Waits up to 5000 ms for a lock held by the other connection instead of failing at once with
    // SQLITE_BUSY.
    sqlite3_busy_timeout(raw, 5000);
    {
        exec(raw, "BEGIN");
        sqlite3_stmt* insert = nullptr;
        // Keys are 12345678901- plus the identifier, the shape both sides build from a receipt's
        // CF_OPERATORE, so every stored identifier can be found.
        sqlite3_prepare_v2(raw,
                           "INSERT INTO A_DATIGENERALI (CODICE_UNIVOCO, DATA_RISPOSTA, DIA_ESITO, "
                           "INDAGINE_SINTESI) VALUES (?, '08/03/2026', '', ?)",
                           -1, &insert, nullptr);
        for (int i = 0; i < requests; ++i) {
            const QByteArray key = "12345678901-" + requestId(i);
            const QByteArray summary = "ROSSI MARIO " + QByteArray::number(i);
            bind(insert, 1, key);
            bind(insert, 2, summary);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        exec(raw, "COMMIT");
    }
    QStringList files;
    for (int i = 0; i < receipts; ++i) {
        // The receipt files are written once and read by every run of both sides.
        const QString path = home.filePath(QStringLiteral("ricevuta_%1.xml").arg(i));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(receiptFile(i, requests)) < 0)
            return 1;
        files << path;
    }

    DbError error;
    auto db = Database::openSqlite(databaseFile, &error);
    if (!db) {
        std::fprintf(stderr, "%s\n", qPrintable(error.describe()));
        return 1;
    }
    RunSettings settings;
    settings.home = home.path();
    const FileCommands commands;
    // Empties the receipt columns before every run: all go to NULL except DIA_ESITO, which goes
    // back to ''. Each side thus starts from the same state.
    const auto reset = [&] {
        exec(raw, "UPDATE A_DATIGENERALI SET DIA_DATA=NULL, DIA_ESITO='', DIA_RICEVUTA=NULL, "
                  "DIA_INDIRIZZO=NULL, DIA_IDMSG=NULL, DIA_OGGETTO=NULL, DIA_ANOMALIA=NULL");
    };
    const auto runLoader = [&] {
        // The loader is built outside the timed span, so only load() is measured.
        ReceiptLoader loader(*db, quiet, settings, DebugLog(), commands);
        QElapsedTimer timer;
        timer.start();
        const auto result = loader.load(files, false);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        // With the defaults, every receipt updates exactly one request. Any other count is
        // reported, but the time is still kept.
        if (result.counters.updated != receipts)
            std::fprintf(stderr, "loader: %d indagini aggiornate su %d\n", result.counters.updated, receipts);
        return ms;
    };
    const auto runBaseline = [&] {
        QElapsedTimer timer;
        timer.start();
        // The baseline runs on the raw connection and is timed with the same kind of clock as the
        // loader.
        if (!baseline(raw, files))
            std::fprintf(stderr, "baseline: errore\n");
        return double(timer.nsecsElapsed()) / 1e6;
    };

    QList<double> loaderMs, baselineMs, ratios;
    for (int round = 0; round < rounds; ++round) {
        double l = 0, b = 0;
        // Even rounds run the loader first and odd rounds the baseline first.
        if (round % 2 == 0) {
            reset();
            l = runLoader();
            // In round 0, the loader's rows are dumped, the columns are reset, and the baseline's
            // rows are compared with them. Later rounds only measure time.
            if (round == 0) {
                const QByteArrayList loaded = dump(raw);
                reset();
                b = runBaseline();
                if (dump(raw) != loaded)
                    std::fprintf(stderr, "le righe dei due lati sono diverse\n");
            } else {
                reset();
                b = runBaseline();
            }
        } else {
            reset();
            b = runBaseline();
            reset();
            l = runLoader();
        }
        loaderMs << l;
        baselineMs << b;
        // Ratios are kept per round, and the printed ratio is their median.
        ratios << l / b;
        std::printf("giro %d: loader %.1f ms, baseline %.1f ms, rapporto %.2f\n", round + 1, l, b, l / b);
    }
    std::printf("%d ricevute su %d indagini registrate\n", receipts, requests);
    std::printf("loader (mediana):   %.1f ms\nbaseline (mediana): %.1f ms\n", median(loaderMs),
                median(baselineMs));
    const double ratio = median(ratios);
    std::printf("tempo loader / baseline (mediana): %.2f  obiettivo <= 2: %s\n", ratio,
                ratio <= 2 ? "raggiunto" : "NON raggiunto");
    // The Database connection is closed before the raw one.
    db.reset();
    sqlite3_close(raw);
    return 0;
}
