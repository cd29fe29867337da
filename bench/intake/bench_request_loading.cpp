// Loads generated request files (10 subjects, 100 requested transactions each)
// with the request loader, and compares it with the bare floor of the same work:
// a streaming XML reader and the engine's own C API, each INSERT prepared once,
// one transaction, the same rows (the tables of both sides are compared after the
// last round). Each side runs in a process of its own on its own database, so
// their peak memory is measured apart; the sides run alternately for several
// rounds and the medians are printed.
//
//   bench_request_loading [FILES [ROUNDS]]          (default 1000 files, 5 rounds)

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QXmlStreamReader>

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include <sqlite3.h>

#include "Database.h"
#include "Installer.h"
#include "RequestLoader.h"
#include "Startup.h"

#include "BenchMeasures.h"

using namespace vespo;

namespace {

using bench::median;

// Generates request XML files into a temporary folder, then times two ways of loading them into
// the database. Each measurement runs as a child process of this same executable (the `--child`
// form of `main`), so each process's `VmHWM` reflects only one side. One side is `baseline`: it
// streams the XML and writes with prepared SQLite statements inside one transaction. The other
// side is the product's `RequestLoader`. Each child installs a fresh home, loads every file, then
// dumps the four request tables in sorted order. It prints elapsed ms, peak kB, kB after a tenth
// of the files, and the dumped row count on one line. The parent alternates which side goes first
// in each round, compares the two dumps from the last round byte for byte, and prints medians and
// ratios.
constexpr int subjectsPerFile = 10;
constexpr int transactionsPerFile = 100;

// Reads this process's `/proc/self/status` and returns the number after the line starting with
// `field`. For "VmRSS:\t  12345 kB" the rest is trimmed to "12345 kB", split on spaces, and 12345
// is returned. It returns -1 when the file cannot be opened or no line matches.
long statusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Builds request number `n` in memory. Its code is `n` zero-padded to 16 digits, so 42 gives
// "0000000000000042". That code appears both as the request code and, prefixed by P, as the
// protocol.
QByteArray requestFile(int n)
{
    QByteArray x;
    // Reserves 48 KiB, which is about the size of one file with 10 subjects and 100 transactions,
    // so the appends below rarely reallocate.
    x.reserve(48 * 1024);
    const QByteArray code = QByteArray::number(n).rightJustified(16, '0');
    x += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<RICHIESTA_INDAGINE_FINANZIARIA>\n "
         "<DATI_GENERALI_RICHIESTA>\n";
    x += "  <CODICE_UNIVOCO_RICHIESTA>" + code + "</CODICE_UNIVOCO_RICHIESTA>\n";
    x += "  <CODICE_ORGANO_PROCEDENTE>1</CODICE_ORGANO_PROCEDENTE>\n  <PROTOCOLLO_RICHIESTA>P" + code +
         "</PROTOCOLLO_RICHIESTA>\n  <DATA_RICHIESTA>02032026</DATA_RICHIESTA>\n"
         "  <CODICE_STRUTTURA_RICHIEDENTE>T7A</CODICE_STRUTTURA_RICHIEDENTE>\n"
         "  <DESCRIZIONE_STRUTTURA_RICHIEDENTE>DIREZIONE PROVINCIALE DI ROMA "
         "I</DESCRIZIONE_STRUTTURA_RICHIEDENTE>\n"
         "  <DATA_INIZIO_INDAGINE>01012024</DATA_INIZIO_INDAGINE>\n  "
         "<DATA_FINE_INDAGINE>31122025</DATA_FINE_INDAGINE>\n"
         "  <TIPO_RICHIESTA>3</TIPO_RICHIESTA>\n"
         "  <CODICE_FISCALE_OPERATORE_FINANZIARIO>12345678901</CODICE_FISCALE_OPERATORE_FINANZIARIO>\n"
         " </DATI_GENERALI_RICHIESTA>\n <ELENCO_SOGGETTI_INPUT>\n";
    for (int s = 0; s < subjectsPerFile; ++s) {
        const QByteArray i = QByteArray::number(s);
        // The fiscal code ends with the subject index padded to two digits, so subject 3 gets
        // "RSSMRA80A01H5003". Both state elements are left empty; the baseline turns these into
        // ITA in `B_SOGGETTI`.
        x += "  <SOGGETTO_INPUT><ANAGRAFICA><TIPO>PF</TIPO><CF>RSSMRA80A01H50" + i.rightJustified(2, '0') +
             "</CF><PIVA></PIVA><DATI_ANAGRAFICI_SOGGETTO><NOME>MARIO" + i + "</NOME><COGNOME>ROSSI" + i +
             "</COGNOME><DATA_NASCITA>01011980</DATA_NASCITA><COMUNE_NASCITA>ROMA</COMUNE_NASCITA>"
             "<STATO_NASCITA></STATO_NASCITA></DATI_ANAGRAFICI_SOGGETTO></ANAGRAFICA>"
             "<RESIDENZA_ANAGRAFICA><INDIRIZZO><VIA>VIA APPIA " +
             i +
             "</VIA><COMUNE>ROMA</COMUNE><PROVINCIA>RM</PROVINCIA><CAP>00183</CAP><STATO></STATO></INDIRIZZO>"
             "</RESIDENZA_ANAGRAFICA></SOGGETTO_INPUT>\n";
    }
    x += " </ELENCO_SOGGETTI_INPUT>\n <ELENCO_OPERAZIONI_INPUT>\n";
    for (int t = 0; t < transactionsPerFile; ++t) {
        const QByteArray i = QByteArray::number(t);
        // Transaction `t` gets code `t`, amount "t.50" and description "BONIFICO NUMERO t". The
        // kind is 3 and transaction 99 comes last, so this description is the one the summary
        // uses.
        x += "  <OPERAZIONE_INPUT><CODICE_INDAGINE>" + i +
             "</CODICE_INDAGINE><DATA_REGISTRAZIONE>01022025"
             "</DATA_REGISTRAZIONE><DIVISA>EUR</DIVISA><DATA_VALUTA>02022025</DATA_VALUTA><SEGNO>D</"
             "SEGNO><IMPORTO>" +
             i +
             ".50</IMPORTO><CODICE_EXTRACONTO>C</CODICE_EXTRACONTO><DESCRIZIONE_OPERAZIONE>BONIFICO NUMERO " +
             i + "</DESCRIZIONE_OPERAZIONE></OPERAZIONE_INPUT>\n";
    }
    x += " </ELENCO_OPERAZIONI_INPUT>\n</RICHIESTA_INDAGINE_FINANZIARIA>\n";
    return x;
}

// Answers every dialog without waiting. Messages are dropped, questions get No, and every file or
// folder choice is empty, so neither installation nor loading can stop for input.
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

// One prepared INSERT of the C API, reused for every row.
class Insert
{
  public:
    // Builds "INSERT INTO table (a,b,c) VALUES (?,?,?)" from the column list. The trailing commas
    // of both lists are chopped. If preparing fails, only the engine's message is printed.
    Insert(sqlite3* db, const char* table, const std::vector<const char*>& columns)
    {
        QByteArray sql = QByteArray("INSERT INTO ") + table + " (";
        QByteArray marks;
        for (const char* c : columns) {
            sql += QByteArray(c) + ',';
            marks += "?,";
        }
        sql.chop(1);
        marks.chop(1);
        sql += ") VALUES (" + marks + ")";
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &m_stmt, nullptr) != SQLITE_OK)
            std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
    }
    ~Insert() { sqlite3_finalize(m_stmt); }
    Insert(const Insert&) = delete;
    Insert& operator=(const Insert&) = delete;

    void text(int i, const QByteArray& value)
    {
        // Columns are counted from 0 by callers but SQLite parameters from 1, hence `i + 1`.
        // `SQLITE_STATIC` means the bytes are not copied, so `value` must stay alive and unchanged
        // until `run()` steps the statement.
        sqlite3_bind_text(m_stmt, i + 1, value.constData(), int(value.size()), SQLITE_STATIC);
    }
    void real(int i, double value) { sqlite3_bind_double(m_stmt, i + 1, value); }
    void null(int i) { sqlite3_bind_null(m_stmt, i + 1); }
    bool run()
    {
        // An INSERT succeeds only with `SQLITE_DONE`. Anything else is reported together with the
        // connection's message.
        const bool ok = sqlite3_step(m_stmt) == SQLITE_DONE;
        if (!ok)
            std::fprintf(stderr, "%s\n", sqlite3_errmsg(sqlite3_db_handle(m_stmt)));
        // Resetting makes the statement ready for the next row. The bindings stay in place and are
        // overwritten by the next row's `text`/`real`/`null` calls.
        sqlite3_reset(m_stmt);
        return ok;
    }

  private:
    sqlite3_stmt* m_stmt = nullptr;
};

// The fields the baseline keeps, by element name; the address elements count
// inside the residence only.
enum Field
{
    // The order here must match the names in `fieldOf`. `SubjectKind` through `State` must stay
    // consecutive and in the same order as columns 1 to 13 of the subject INSERTs, because the
    // subject row is bound by offset from `SubjectKind`.
    RequestCode,
    Organ,
    Protocol,
    RequestDate,
    Structure,
    StructureName,
    Start,
    End,
    Kind,
    Operator,
    SubjectKind,
    Cf,
    Piva,
    FirstName,
    Surname,
    BirthDate,
    BirthTown,
    BirthState,
    Street,
    Town,
    Province,
    Zip,
    State,
    Code,
    Booked,
    Currency,
    ValueDate,
    Sign,
    Amount,
    Extra,
    Description,
    // The count of fields: it sizes both the name table and the per-field value array.
    FieldCount
};

int fieldOf(QStringView name)
{
    // Index `i` holds the element name of `Field` `i`. Matching is exact, so COMUNE and
    // COMUNE_NASCITA, or STATO and STATO_NASCITA, are distinct fields.
    static const std::array<const char16_t*, FieldCount> names{u"CODICE_UNIVOCO_RICHIESTA",
                                                               u"CODICE_ORGANO_PROCEDENTE",
                                                               u"PROTOCOLLO_RICHIESTA",
                                                               u"DATA_RICHIESTA",
                                                               u"CODICE_STRUTTURA_RICHIEDENTE",
                                                               u"DESCRIZIONE_STRUTTURA_RICHIEDENTE",
                                                               u"DATA_INIZIO_INDAGINE",
                                                               u"DATA_FINE_INDAGINE",
                                                               u"TIPO_RICHIESTA",
                                                               u"CODICE_FISCALE_OPERATORE_FINANZIARIO",
                                                               u"TIPO",
                                                               u"CF",
                                                               u"PIVA",
                                                               u"NOME",
                                                               u"COGNOME",
                                                               u"DATA_NASCITA",
                                                               u"COMUNE_NASCITA",
                                                               u"STATO_NASCITA",
                                                               u"VIA",
                                                               u"COMUNE",
                                                               u"PROVINCIA",
                                                               u"CAP",
                                                               u"STATO",
                                                               u"CODICE_INDAGINE",
                                                               u"DATA_REGISTRAZIONE",
                                                               u"DIVISA",
                                                               u"DATA_VALUTA",
                                                               u"SEGNO",
                                                               u"IMPORTO",
                                                               u"CODICE_EXTRACONTO",
                                                               u"DESCRIZIONE_OPERAZIONE"};
    // A linear search over 31 names. It returns -1 for elements the baseline does not keep, such
    // as containers like ANAGRAFICA.
    for (int i = 0; i < FieldCount; ++i)
        if (name == QStringView(names[i]))
            return i;
    return -1;
}

// The baseline: a streaming reader, the C API, statements prepared once, one transaction.
bool baseline(sqlite3* db, const QStringList& files, long* rssAtTenth)
{
    // Has 13 columns; ENTE is filled with the operator's fiscal code, the same value as
    // `CF_OPERATORE_FINANZIARIO`.
    Insert general(db, "A_DATIGENERALI",
                   {"CODICE_UNIVOCO", "CF_OPERATORE_FINANZIARIO", "ENTE", "CODICE_ORGANO_PROCEDENTE",
                    "PROTOCOLLO_RICHIESTA", "DATA_RICHIESTA", "CODICE_STRUTTURA_RICHIEDENTE",
                    "DES_STRUTTURA_RICHIEDENTE", "DATA_INIZIO", "DATA_FINE", "TIPO_RICHIESTA",
                    "INDAGINE_SINTESI", "DIA_ESITO"});
    // This column list is shared by both subject tables. `A_SOGGETTI` gets the raw texts, while
    // `B_SOGGETTI` gets the converted birth date and ITA for empty states.
    const std::vector<const char*> subjectColumns{
        "CODICE_UNIVOCO", "TIPO",          "CF",   "PIVA",    "NOME",       "COGNOME", "DATA_NASCITA",
        "COMUNE_NASCITA", "STATO_NASCITA", "RVIA", "RCOMUNE", "RPROVINCIA", "RCAP",    "RSTATO"};
    Insert subject(db, "A_SOGGETTI", subjectColumns);
    Insert answerSubject(db, "B_SOGGETTI", subjectColumns);
    Insert transaction(db, "A_OPERAZIONI",
                       {"CODICE_UNIVOCO", "CODICE_INDAGINE", "DATA_REGISTRAZIONE", "DATA_VALUTA", "DIVISA",
                        "SEGNO", "IMPORTO", "CODICE_EXTRACONTO", "DESCRIZIONE_OPERAZIONE"});
    const QByteArray italy("ITA");
    // A single transaction wraps every file, and `ok` accumulates across all of them. One COMMIT
    // at the end decides the result.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    bool ok = true;
    int index = 0;
    // Field values are not cleared between records or files. Each row is therefore bound with the
    // last value read for each field.
    std::array<QByteArray, FieldCount> v;
    // `key` and `birth` live outside the loop because `SQLITE_STATIC` bindings point into them
    // until the statement runs.
    QByteArray key, birth;
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        QXmlStreamReader xml(&file);
        // True only between the start and end of RESIDENZA_ANAGRAFICA. The address fields VIA,
        // COMUNE, PROVINCIA, CAP and STATO are kept only while it is set.
        bool residence = false;
        QString text;
        QByteArray lastFirst, lastSurname, lastDescription;
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                if (xml.name() == u"RESIDENZA_ANAGRAFICA")
                    residence = true;
                // Clearing text at every start element means that, when a leaf element ends,
                // `text` holds only that element's own character data.
                text.clear();
            } else if (token == QXmlStreamReader::Characters) {
                // Character data can arrive in several tokens, so it is appended rather than
                // assigned.
                text += xml.text();
            } else if (token == QXmlStreamReader::EndElement) {
                const QStringView name = xml.name();
                if (name == u"RESIDENZA_ANAGRAFICA") {
                    residence = false;
                } else if (name == u"DATI_GENERALI_RICHIESTA") {
                    // The request key is the operator code, a dash, then the request code, as in
                    // "12345678901-0000000000000042". It must be set before any subject or
                    // transaction closes, which holds because the general data comes first in the
                    // file.
                    key = v[Operator] + '-' + v[RequestCode];
                } else if (name == u"SOGGETTO_INPUT") {
                    subject.text(0, key);
                    answerSubject.text(0, key);
                    // Binds columns 1 to 13 from `v[SubjectKind]` onward. Column 6 is the birth
                    // date, 8 the birth state and 13 the residence state.
                    for (int i = 1; i < 14; ++i) {
                        const QByteArray& value = v[SubjectKind + i - 1];
                        subject.text(i, value);
                        if (i == 6) {
                            // Turns DDMMYYYY into a timestamp: "01011980" becomes "1980-01-01
                            // 00:00:00". Only an 8-character value is bound; any other length
                            // becomes NULL in `B_SOGGETTI`.
                            birth =
                                value.mid(4, 4) + '-' + value.mid(2, 2) + '-' + value.left(2) + " 00:00:00";
                            if (value.size() == 8)
                                answerSubject.text(i, birth);
                            else
                                answerSubject.null(i);
                        } else {
                            answerSubject.text(i, (i == 8 || i == 13) && value.isEmpty() ? italy : value);
                        }
                    }
                    // `ok` comes last so a failure never skips later rows. However,
                    // `answerSubject` runs only if `subject`'s insert succeeded.
                    ok = subject.run() && answerSubject.run() && ok;
                    // The last subject's names are remembered for the summary written with the
                    // general row.
                    lastFirst = v[FirstName];
                    lastSurname = v[Surname];
                } else if (name == u"OPERAZIONE_INPUT") {
                    transaction.text(0, key);
                    transaction.text(1, v[Code]);
                    transaction.text(2, v[Booked]);
                    transaction.text(3, v[ValueDate]);
                    transaction.text(4, v[Currency]);
                    transaction.text(5, v[Sign]);
                    // The amount is stored as a real, so "42.50" becomes 42.5.
                    transaction.real(6, v[Amount].toDouble());
                    transaction.text(7, v[Extra]);
                    transaction.text(8, v[Description]);
                    ok = transaction.run() && ok;
                    lastDescription = v[Description];
                } else {
                    const int f = fieldOf(name);
                    // Fields outside the `Street`..`State` range are stored wherever they appear.
                    // Address fields are stored only inside the residence. Unknown elements are
                    // ignored.
                    if (f >= 0 && (f < Street || f > State || residence))
                        v[f] = text.toUtf8();
                }
                // Cleared at every end element as well, so the text after a container's end does
                // not leak into the next leaf.
                text.clear();
            }
        }
        // The general row last: its summary names the last subject and transaction.
        // The summary by the request's kind: surname, first name and/or description.
        const QByteArray& kind = v[Kind];
        const QByteArray person = lastSurname + ' ' + lastFirst;
        // Kind 1 gives "ROSSI9 MARIO9"; kind 2 gives the last description; kind 3 gives "ROSSI9
        // MARIO9/BONIFICO NUMERO 99"; any other kind gives the person plus " - DOCUMENTI". The
        // result is cut to 50 characters rather than bytes, because the cut is made on the
        // `QString`.
        const QByteArray summary = QString::fromUtf8(kind == "1"   ? person
                                                     : kind == "2" ? lastDescription
                                                     : kind == "3" ? person + '/' + lastDescription
                                                                   : person + " - DOCUMENTI")
                                       .left(50)
                                       .toUtf8();
        // `summary` is a local that outlives `general.run()` below, as the static binding
        // requires.
        general.text(0, key);
        general.text(1, v[Operator]);
        general.text(2, v[Operator]);
        general.text(3, v[Organ]);
        general.text(4, v[Protocol]);
        general.text(5, v[RequestDate]);
        general.text(6, v[Structure]);
        general.text(7, v[StructureName]);
        general.text(8, v[Start]);
        general.text(9, v[End]);
        general.text(10, v[Kind]);
        general.text(11, summary);
        general.text(12, QByteArray(""));
        ok = general.run() && ok;
        // With 1000 files, RSS is sampled after the 100th file. With fewer than 10 files the
        // target is 0, which the pre-incremented index never equals, so `rssAtTenth` keeps the
        // caller's 0.
        if (++index == files.size() / 10)
            *rssAtTenth = statusKb("VmRSS:");
    }
    return sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
}

// Every row of the request tables as text, each value with its storage class, sorted:
// the two sides must leave the same.
QByteArrayList dump(sqlite3* db)
{
    QByteArrayList rows;
    for (const char* table : {"A_DATIGENERALI", "A_SOGGETTI", "A_OPERAZIONI", "B_SOGGETTI"}) {
        sqlite3_stmt* q = nullptr;
        sqlite3_prepare_v2(db, (QByteArray("SELECT * FROM ") + table).constData(), -1, &q, nullptr);
        while (sqlite3_step(q) == SQLITE_ROW) {
            QByteArray row = table;
            for (int c = 0; c < sqlite3_column_count(q); ++c) {
                row += '|' + QByteArray::number(sqlite3_column_type(q, c)) + ':';
                row += reinterpret_cast<const char*>(sqlite3_column_text(q, c));
            }
            rows << row;
        }
        sqlite3_finalize(q);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Runs one side in this process. The temporary home and its database are removed when the function
// returns, so each run starts from a freshly installed, empty database.
int child(const QString& mode, const QString& folder, int count, const QString& dumpFile)
{
    QTemporaryDir home;
    SilentDialogs quiet;
    Installer installer(home.path(), quiet);
    if (installer.install() != Installer::Result::Created) {
        std::fprintf(stderr, "installazione non riuscita: %s\n", qPrintable(installer.error()));
        return 1;
    }
    const QString databaseFile = Startup::databaseFile(home.path());
    QStringList files;
    // These names must match the ones `main` wrote: operator code, a dash, then `i` zero-padded to
    // 16 digits.
    for (int i = 0; i < count; ++i)
        files << QDir(folder).filePath(QStringLiteral("12345678901-%1.xml").arg(i, 16, 10, QLatin1Char('0')));

    long rssAtTenth = 0;
    QElapsedTimer timer;
    qint64 ms = 0;
    if (mode == QLatin1String("baseline")) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(databaseFile).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        // The baseline's timing starts after the database is opened and stops before it is closed.
        timer.start();
        if (!baseline(db, files, &rssAtTenth))
            std::fprintf(stderr, "baseline: errore di scrittura\n");
        ms = timer.elapsed();
        sqlite3_close(db);
    } else {
        DbError error;
        auto db = Database::openSqlite(databaseFile, &error);
        // The loader's timing starts after the database is opened, so it includes building the
        // loader and its settings.
        timer.start();
        SilentDialogs dialogs;
        RunSettings settings;
        settings.home = home.path();
        const FileCommands commands;
        RequestLoader loader(*db, dialogs, settings, DebugLog(), commands);
        RequestLoader::Options options;
        // Samples the resident memory when the reported index reaches a tenth of the total,
        // mirroring the baseline's sample.
        options.progress = [&](int index, int total, const QString&) {
            if (index == total / 10)
                rssAtTenth = statusKb("VmRSS:");
        };
        int stored = 0;
        // Counts only files whose outcome is `Stored`; any shortfall is reported on stderr.
        for (const auto& r : loader.load(files, options))
            stored += r.outcome == RequestLoader::Outcome::Stored;
        ms = timer.elapsed();
        if (stored != count)
            std::fprintf(stderr, "caricate %d indagini su %d\n", stored, count);
    }
    // `VmHWM` is this process's peak resident memory. That peak is only comparable because each
    // side has a process of its own.
    const long peak = statusKb("VmHWM:");
    sqlite3* db = nullptr;
    // The dump reads through a new read-only connection after the load has finished, the same way
    // for both sides.
    sqlite3_open_v2(QFile::encodeName(databaseFile).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const QByteArrayList rows = dump(db);
    sqlite3_close(db);
    if (!dumpFile.isEmpty()) {
        QFile out(dumpFile);
        if (out.open(QIODevice::WriteOnly))
            out.write(rows.join('\n'));
    }
    // The parent's `run` lambda parses this line as four space-separated numbers, in this order.
    std::printf("%lld %ld %ld %lld\n", static_cast<long long>(ms), peak, rssAtTenth,
                static_cast<long long>(rows.size()));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Child mode is recognised only with exactly five arguments after the program name: flag,
    // mode, folder, count and dump file.
    if (args.size() == 6 && args[1] == QLatin1String("--child"))
        return child(args[2], args[3], args[4].toInt(), args[5]);

    // Without arguments this means 1000 files and 5 rounds. A non-numeric argument reads as 0.
    const int count = args.size() > 1 ? args[1].toInt() : 1000;
    const int rounds = args.size() > 2 ? args[2].toInt() : 5;
    QTemporaryDir folder;
    for (int i = 0; i < count; ++i) {
        QFile f(QDir(folder.path())
                    .filePath(QStringLiteral("12345678901-%1.xml").arg(i, 16, 10, QLatin1Char('0'))));
        f.open(QIODevice::WriteOnly);
        f.write(requestFile(i));
    }
    std::printf("%d file di indagine, %d soggetti e %d operazioni ciascuno, %d giri alternati\n", count,
                subjectsPerFile, transactionsPerFile, rounds);
    // Flushed so the header appears before any child output forwarded to stderr.
    std::fflush(stdout);

    struct Run
    {
        double ms = 0;
        double peak = 0;
        long rssTenth = 0;
        long rows = 0;
    };
    // Starts a child and waits with no timeout. Fields missing from its output read as 0, and its
    // stderr is passed through.
    const auto run = [&](const QString& mode, const QString& dumpFile) {
        QProcess p;
        p.start(app.applicationFilePath(),
                {QStringLiteral("--child"), mode, folder.path(), QString::number(count), dumpFile});
        p.waitForFinished(-1);
        const QStringList f =
            QString::fromLatin1(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
        std::fputs(p.readAllStandardError().constData(), stderr);
        return Run{f.value(0).toDouble(), f.value(1).toDouble(), f.value(2).toLong(), f.value(3).toLong()};
    };
    QList<double> baseMs, loadMs, basePeak, loadPeak, timeRatio, memoryRatio;
    // Declared outside the loop so the final summary can print the last loader run's rows and
    // memory.
    Run load;
    const QString baseDump = folder.filePath(QStringLiteral("baseline.dump"));
    const QString loadDump = folder.filePath(QStringLiteral("loader.dump"));
    for (int r = 0; r < rounds; ++r) {
        // Only the last round writes dumps. An empty dump path makes the child skip writing one.
        const bool last = r == rounds - 1;
        Run base;
        // Alternate which side runs first, so that neither always finds the caches warm.
        if (r % 2 == 0) {
            base = run(QStringLiteral("baseline"), last ? baseDump : QString());
            load = run(QStringLiteral("loader"), last ? loadDump : QString());
        } else {
            load = run(QStringLiteral("loader"), last ? loadDump : QString());
            base = run(QStringLiteral("baseline"), last ? baseDump : QString());
        }
        std::printf("giro %d: baseline %6.0f ms %7.0f kB, loader %6.0f ms %7.0f kB\n", r + 1, base.ms,
                    base.peak, load.ms, load.peak);
        std::fflush(stdout);
        baseMs << base.ms;
        loadMs << load.ms;
        basePeak << base.peak;
        loadPeak << load.peak;
        // A zero baseline time or peak gives a ratio of 0 instead of a division by zero.
        timeRatio << (base.ms > 0 ? load.ms / base.ms : 0);
        memoryRatio << (base.peak > 0 ? load.peak / base.peak : 0);
    }

    QFile a(baseDump), b(loadDump);
    // The tables count as equal only if both dump files exist and their bytes match.
    const bool same =
        a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && a.readAll() == b.readAll();
    // Throughput from a median time: 1000 files in 2500 ms gives 400 files per second.
    const auto perSecond = [&](double ms) { return ms > 0 ? count * 1000.0 / ms : 0.0; };
    std::printf("baseline (C API, lettura in streaming): %7.1f file/s  %6.0f ms  picco memoria %6.0f kB\n",
                perSecond(median(baseMs)), median(baseMs), median(basePeak));
    std::printf("loader:                                 %7.1f file/s  %6.0f ms  picco memoria %6.0f kB\n",
                perSecond(median(loadMs)), median(loadMs), median(loadPeak));
    std::printf("righe scritte: %ld, tabelle uguali: %s\n", load.rows, same ? "sì" : "NO");
    const double ratio = median(timeRatio);
    std::printf("tempo loader / baseline (mediana):   %.2f  obiettivo <= 2: %s\n", ratio,
                ratio <= 2 ? "raggiunto" : "non raggiunto");
    std::printf("memoria loader / baseline (mediana): %.2f\n", median(memoryRatio));
    std::printf("memoria del loader dopo il 10%% dei file: %ld kB, picco alla fine: %.0f kB\n", load.rssTenth,
                load.peak);
    return 0;
}
