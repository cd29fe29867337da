// Importing 50,000 transactions of one account from an .xlsx and from a .csv file,
// against a bare floor: the same cells read with the same reader, and the same rows
// inserted through SQLite's C API with one prepared statement in one transaction.
// Each run is a child process of its own, so its peak memory is its own; the two
// sides alternate. Prints rows per second of processor time (the machine is shared
// by other work, so wall time says little) and peak memory, medians, and the ratios.

#include <algorithm>
#include <cstdio>
#include <ctime>

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include "Database.h"
#include "SheetReader.h"
#include "Startup.h"
#include "TestHome.h"
#include "TransactionImport.h"

#include "BenchMeasures.h"

using namespace vespo;

namespace {

using bench::cpuMs;
using bench::median;
using bench::statusKb;

// Number of data rows written to each file; a child run exits with 0 only when exactly this many
// rows are stored, and the rows-per-second figures are computed from it.
constexpr int rowCount = 50000;
// Every imported row belongs to this request code; runSide inserts it into A_DATIGENERALI before
// either side runs, and bareImport binds it as CODICE_UNIVOCO.
const QString request = QStringLiteral("01234567890-BENCH");

// Dates cycle over 700 consecutive days from 1 January 2021, so row 700 repeats the date of row 0;
// for example i = 701 gives 2 January 2021.
QDate dayOf(int i)
{
    return QDate(2021, 1, 1).addDays(i % 700);
}

// Adds one named entry to an archive already opened for creation; success is judged by the
// archive's error state after the entry is closed.
bool writeZipPart(QuaZip& zip, const QString& name, const QByteArray& content)
{
    QuaZipFile part(&zip);
    if (!part.open(QIODevice::WriteOnly, QuaZipNewInfo(name)))
        return false;
    part.write(content);
    part.close();
    return part.getZipError() == ZIP_OK;
}

// The same rows in both files: a text date, a true date, a type, a signed amount
// with cents, a description.
bool writeFiles(const QString& xlsx, const QString& csv)
{
    // Semicolon-separated text with CRLF line ends; the header row is the first line, and
    // bareImport skips row 1 for that reason.
    QByteArray csvText = "DATA;VALUTA;TIPO;IMPORTO;DIVISA;DESCRIZIONE\r\n";
    // The sheet's header row holds only A1; data rows start at row 2.
    QByteArray sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
                       "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                       "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>DATA</t></is></c></row>";
    // Shared string 0 is the type code "01", matching the T_INDAGINI row inserted in runSide; each
    // description is then appended, so row i's description sits at index i + 1.
    QByteArray strings =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>01</t></si>";
    for (int i = 0; i < rowCount; ++i) {
        const QByteArray date = dayOf(i).toString(QStringLiteral("dd/MM/yyyy")).toLatin1();
        // Odd rows are negative, each with a quarter: i = 3 gives "-3.25" and i = 4 gives "4.25".
        const QByteArray amount = QByteArray::number((i % 2 ? -1 : 1) * (i + 0.25), 'f', 2);
        // The row number is i + 2 because row 1 is the header.
        const QByteArray r = QByteArray::number(i + 2);
        const QByteArray description = "MOVIMENTO NUMERO " + QByteArray::number(i);
        // The CSV holds the date as text twice, the type 01, the amount with a decimal comma
        // ("-3,25"), an empty currency and the description.
        csvText +=
            date + ';' + date + ";01;" + QByteArray(amount).replace('.', ',') + ";;" + description + "\r\n";
        strings += "<si><t>" + description + "</t></si>";
        // A is the date as inline text, B the same date as a serial day count from 30 December
        // 1899 with style 1 (2021-01-01 gives 44197), C shared string 0, D the numeric amount, no
        // E cell, and F shared string i + 1.
        sheet += "<row r=\"" + r + "\"><c r=\"A" + r + "\" t=\"inlineStr\"><is><t>" + date +
                 "</t></is></c><c r=\"B" + r + "\" s=\"1\"><v>" +
                 QByteArray::number(QDate(1899, 12, 30).daysTo(dayOf(i))) + "</v></c><c r=\"C" + r +
                 "\" t=\"s\"><v>0</v></c><c r=\"D" + r + "\"><v>" + amount + "</v></c><c r=\"F" + r +
                 "\" t=\"s\"><v>" + QByteArray::number(i + 1) + "</v></c></row>";
    }
    sheet += "</sheetData></worksheet>";
    strings += "</sst>";

    QFile csvFile(csv);
    // A short write counts as failure, as does a failed open.
    if (!csvFile.open(QIODevice::WriteOnly) || csvFile.write(csvText) != csvText.size())
        return false;
    csvFile.close();
    QuaZip zip(xlsx);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    // The styles part makes xf index 1 use number format 14, so the B cells marked s="1" carry
    // dates; the workbook relationship rId1 points at the worksheet part. The && chain stops
    // writing parts after the first failure.
    const bool ok =
        writeZipPart(
            zip, QStringLiteral("xl/workbook.xml"),
            "<?xml version=\"1.0\"?><workbook "
            "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
            "<sheet name=\"Operazioni\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>") &&
        writeZipPart(zip, QStringLiteral("xl/_rels/workbook.xml.rels"),
                     "<?xml version=\"1.0\"?><Relationships "
                     "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
                     "Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>") &&
        writeZipPart(zip, QStringLiteral("xl/styles.xml"),
                     "<?xml version=\"1.0\"?><styleSheet "
                     "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><cellXfs>"
                     "<xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>") &&
        writeZipPart(zip, QStringLiteral("xl/sharedStrings.xml"), strings) &&
        writeZipPart(zip, QStringLiteral("xl/worksheets/sheet1.xml"), sheet);
    zip.close();
    return ok && zip.getZipError() == ZIP_OK;
}

// The floor: the cells read with the same reader, turned into the same values, and
// inserted with one prepared statement in one transaction. Returns the rows stored.
int bareImport(const QString& dbPath, const QString& file)
{
    QString error;
    // The reader gets the same column list as the product import, so both sides see identical
    // cells at the same indexes.
    auto reader = SheetReader::open(file, TransactionImport::columns, &error);
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
    // The database must already exist; it is opened read-write without create. BEGIN IMMEDIATE
    // takes the write lock at once, so all rows go into one transaction.
    if (!reader ||
        sqlite3_open_v2(QFile::encodeName(dbPath).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
            SQLITE_OK ||
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(
            db,
            "INSERT INTO B_OPERAZIONI (CODICE_UNIVOCO, CF, PIVA, NUMERO_RAPPORTO, PROG_OPE, "
            "CODICE_EXTRACONTO, CODICE_INDAGINE, DATA_REGISTRAZIONE, DATA_VALUTA, DESCRIZIONE, SEGNO, "
            "IMPORTO, DIVISA, CF_ESECUTORE, NOME_ESECUTORE, COGNOME_ESECUTORE) "
            "VALUES (?, ?, ?, ?, ?, '1', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            -1, &insert, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "bare import could not start: %s\n", qPrintable(error));
        return -1;
    }
    const auto bind = [&](int index, const QString& value) {
        const QByteArray utf8 = value.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is destroyed
        // when the lambda returns.
        sqlite3_bind_text(insert, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    };
    // Dates as SQLite holds them, without the slow format parsers.
    const auto date = [](const QVariant& cell) {
        QDate d;
        if (cell.typeId() == QMetaType::QDate) {
            d = cell.toDate();
        } else {
            const QString text = cell.toString();
            const QStringView v(text);
            // Text dates are read as dd/MM/yyyy by position: "07/03/2021" gives year 2021, month
            // 3, day 7.
            d = QDate(v.mid(6, 4).toInt(), v.mid(3, 2).toInt(), v.mid(0, 2).toInt());
        }
        char buffer[24];
        // The result is "2021-03-07 00:00:00", 19 characters plus the terminator, within the
        // 24-byte buffer.
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d 00:00:00", d.year(), d.month(), d.day());
        return QString::fromLatin1(buffer);
    };
    SheetReader::Row row;
    int number = 0;
    while (reader->next(row)) {
        if (row.number == 1)
            continue;
        const QVariant& amountCell = row.cells[3];
        // The xlsx amount arrives as a double; the CSV one is text with a decimal comma, so
        // "-3,25" becomes "-3.25" and then -3.25.
        const double amount =
            amountCell.typeId() == QMetaType::Double
                ? amountCell.toDouble()
                : amountCell.toString().replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
        bind(1, request);
        bind(2, QStringLiteral("VRDLGU70B02F205Z"));
        bind(3, QString());
        bind(4, QStringLiteral("CC 1"));
        // PROG_OPE counts from 1; the final value is also the number of rows returned.
        sqlite3_bind_int(insert, 5, ++number);
        bind(6, row.cells[2].toString());
        bind(7, date(row.cells[0]));
        bind(8, date(row.cells[1]));
        bind(9, row.cells[5].toString());
        // Sign and magnitude are stored apart: -3.25 becomes SEGNO "-" and IMPORTO 3.25.
        bind(10, amount < 0 ? QStringLiteral("-") : QStringLiteral("+"));
        sqlite3_bind_double(insert, 11, std::abs(amount));
        bind(12, QStringLiteral("EUR"));
        bind(13, QStringLiteral("VRDLGU70B02F205Z"));
        bind(14, QStringLiteral("LUIGI"));
        bind(15, QStringLiteral("VERDI"));
        if (sqlite3_step(insert) != SQLITE_DONE) {
            std::fprintf(stderr, "bare insert failed: %s\n", sqlite3_errmsg(db));
            return -1;
        }
        // Resetting lets the statement run again; every parameter is bound afresh on each row.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    const bool committed = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    // A failed commit returns -1, so the caller's row check fails.
    return committed ? number : -1;
}

// One run in this process: prints "rows milliseconds peak-kilobytes".
int runSide(const QString& side, const QString& file)
{
    // Each run installs a fresh home, so both sides start from the same empty database.
    test::TestHome home;
    if (!home.install())
        return 1;
    int rows = -1;
    {
        auto db = home.open();
        // The request and the type code "01" are stored first so the imported rows refer to
        // existing entries. The enclosing block closes this handle before bareImport opens the
        // same file directly.
        if (!db ||
            db->exec(QStringLiteral("INSERT INTO A_DATIGENERALI (CODICE_UNIVOCO) VALUES (?)"), {request}) ||
            db->exec(QStringLiteral("INSERT INTO T_INDAGINI (COD, DES) VALUES (?, ?)"),
                     {QStringLiteral("01"), QStringLiteral("BONIFICO")}))
            return 1;
        if (side == QLatin1String("product")) {
            // Memory is reported as the peak resident size minus the resident size before the run,
            // which leaves out the installation's own footprint.
            const long before = statusKb("VmRSS");
            const double start = cpuMs();
            TransactionImport import(*db,
                                     {request, QStringLiteral("VRDLGU70B02F205Z"), QString(),
                                      QStringLiteral("CC 1"), QString(), QStringLiteral("VRDLGU70B02F205Z"),
                                      QStringLiteral("LUIGI"), QStringLiteral("VERDI")});
            const TransactionImport::Sheet sheet = import.read(file);
            // With BENCH_SPLIT set, the read time alone goes to stderr, which the parent does not
            // parse.
            if (qEnvironmentVariableIsSet("BENCH_SPLIT"))
                std::fprintf(stderr, "read %.1f ms\n", cpuMs() - start);
            const TransactionImport::Result result = import.store(sheet, TransactionImport::Mode::Add);
            // Any refused row or store error turns the count into -1, so the run fails.
            rows = result.error || !sheet.refused.isEmpty() ? -1 : result.stored;
            std::printf("%d %.1f %ld\n", rows, cpuMs() - start, statusKb("VmHWM") - before);
            return rows == rowCount ? 0 : 1;
        }
    }
    const long before = statusKb("VmRSS");
    const double start = cpuMs();
    // The bare side writes to the database file of the same installation.
    rows = bareImport(Startup::databaseFile(home.path()), file);
    std::printf("%d %.1f %ld\n", rows, cpuMs() - start, statusKb("VmHWM") - before);
    return rows == rowCount ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Child mode, "--side bare|product FILE", runs one measurement and prints its three figures.
    if (args.size() == 4 && args[1] == QLatin1String("--side"))
        return runSide(args[2], args[3]);

    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("operazioni.xlsx"));
    const QString csv = dir.filePath(QStringLiteral("operazioni.csv"));
    if (!writeFiles(xlsx, csv)) {
        std::fprintf(stderr, "could not write the sheets\n");
        return 1;
    }
    // In parent mode, the first argument is the number of rounds, 5 by default.
    const int rounds = args.size() > 1 ? args[1].toInt() : 5;
    for (const QString& file : {xlsx, csv}) {
        QList<double> ms[2];
        QList<double> kb[2];
        for (int round = 0; round < rounds; ++round) {
            for (int s = 0; s < 2; ++s) {
                // Sides alternate, each starting first every other round.
                const int side = (s + round) % 2;
                QProcess child;
                child.start(app.applicationFilePath(),
                            {QStringLiteral("--side"),
                             side ? QStringLiteral("product") : QStringLiteral("bare"), file});
                // Waits with no timeout; a failed child is caught below by its exit code.
                child.waitForFinished(-1);
                const QList<QByteArray> out = child.readAllStandardOutput().trimmed().split(' ');
                // The child must print exactly "rows milliseconds kilobytes"; the row count itself
                // is checked inside the child.
                if (child.exitCode() != 0 || out.size() != 3) {
                    std::fprintf(stderr, "run failed: %s\n", child.readAllStandardError().constData());
                    return 1;
                }
                // Index 0 collects the bare runs and index 1 the product runs, following side.
                ms[side] << out[1].toDouble();
                kb[side] << out[2].toDouble();
            }
        }
        const double bareMs = median(ms[0]), productMs = median(ms[1]);
        const double bareKb = median(kb[0]), productKb = median(kb[1]);
        std::printf("%s, %d rows (medians of %d runs each)\n", qPrintable(QFileInfo(file).suffix()), rowCount,
                    rounds);
        // Rows per second of processor time: 50,000 rows in 2,500 ms gives 20,000 rows/s.
        std::printf("  bare:    %9.0f rows/s  peak +%7.0f kB\n", rowCount / bareMs * 1000, bareKb);
        std::printf("  import:  %9.0f rows/s  peak +%7.0f kB\n", rowCount / productMs * 1000, productKb);
        // Both ratios are product over bare; for example 4,000 ms against 2,500 ms gives 1.60,
        // which meets the goal.
        std::printf("  ratio time %.2f (goal <= 2: %s), memory %.2f (goal <= 2: %s)\n", productMs / bareMs,
                    productMs / bareMs <= 2 ? "met" : "not met", productKb / bareKb,
                    productKb / bareKb <= 2 ? "met" : "not met");
    }
    return 0;
}
