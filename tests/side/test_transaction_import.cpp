/*
 * Drives TransactionImport against a database installed in a temporary home. read turns a sheet
 * into kept row numbers and refused rows with reasons. store writes the kept rows in Add or
 * Replace mode and can report progress through a callback. log renders the outcome as text lines.
 * init empties every request table and reseeds the codes 01 and 02 and one request, so each test
 * starts from the same rows and numbering.
 */
#include <QtTest>

#include "AccountTransactionRepository.h"
#include "CliRun.h"
#include "Conversions.h"
#include "TestHome.h"
#include "TextFile.h"
#include "TransactionImport.h"

using namespace vespo;

namespace {

const QString request = QStringLiteral("01234567890-IMPORT");
const QString account = QStringLiteral("CC 1000");
// By default this is both the subject's code and the executor's code, so rows without an executor
// of their own show it in the executor column.
const QString personCf = QStringLiteral("VRDLGU70B02F205Z");

QString fixture(const QString& name)
{
    // IMPORT_DIR is a string literal from the build, pasted in front of the slash.
    return QStringLiteral(IMPORT_DIR "/") + name;
}

// The default is a subject with a fiscal code and no VAT number; passing both builds the company
// subject used in the numbering test.
TransactionImport::Context context(const QString& cf = personCf, const QString& piva = QString())
{
    TransactionImport::Context c;
    c.request = request;
    c.fiscalCode = cf;
    c.vatNumber = piva;
    c.account = account;
    c.accountDescription = QStringLiteral("CONTO CORRENTE");
    // Rows that give no executor take these three values, as the first stored row in
    // readsEveryKindOfSheet shows.
    c.executorFiscalCode = personCf;
    c.executorFirstName = QStringLiteral("LUIGI");
    c.executorSurname = QStringLiteral("VERDI");
    return c;
}

// Ten rows of one account as a .csv file: dates on, amounts 1 to 10.
QByteArray tenRows()
{
    // read skips this header line, so the data starts at sheet row 2.
    QByteArray csv = "DATA;VALUTA;TIPO;IMPORTO;DIVISA;DESCRIZIONE\r\n";
    // Each %1 is padded to two digits with zeros, so row 5 reads 05/01/2022;05/01/2022;01;05;;RIGA
    // 05. fileChangedAfterReadingStoresNothing edits exactly that pattern.
    for (int i = 1; i <= 10; ++i)
        csv += QStringLiteral("%1/01/2022;%1/01/2022;01;%1;;RIGA %1\r\n")
                   .arg(i, 2, 10, QLatin1Char('0'))
                   .toLatin1();
    return csv;
}

} // namespace

class TransactionImportTest : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void readsEveryKindOfSheet_data();
    void readsEveryKindOfSheet();
    void rowRules_data();
    void rowRules();
    void secondRowEmptyImportsNothing();
    void addingNumbersOnAndReplacingTakesEverySubject();
    void unreadableFilesStoreNothing_data();
    void unreadableFilesStoreNothing();
    void failedStoreKeepsTheOldRows();
    void fileChangedAfterReadingStoresNothing();
    void commandImportsAndListsRefusals();

  private:
    // The account's transactions of every subject, by number.
    QStringList stored() const
    {
        // QVERIFY returns from the function it sits in, which is not possible in a function that
        // returns a list, so the check runs inside a void lambda.
        const auto list = AccountTransactionRepository(*m_db).list(request, account);
        [&] { QVERIFY(list.ok()); }();
        QStringList rows;
        // The columns are joined with | in the order the expected strings use: number, subject
        // code, booking date, value date, kind, sign, amount (-1 when missing), currency,
        // description, executor code, first name, surname, extra account code.
        for (const AccountTransaction& t : list.value)
            rows << QStringList{QString::number(t.number),
                                t.fiscalCode,
                                conv::toText(t.bookingDate),
                                conv::toText(t.valueDate),
                                t.kind,
                                t.sign,
                                QString::number(t.amount.value_or(-1)),
                                t.currency,
                                t.description,
                                t.executorFiscalCode,
                                t.executorFirstName,
                                t.executorSurname,
                                t.extraAccountCode}
                        .join(QLatin1Char('|'));
        return rows;
    }
    // Writes the file into the temporary home and returns its full path for read.
    QString write(const QString& name, const QByteArray& content)
    {
        m_home->writeFile(name, content);
        return m_home->file(name);
    }

    std::unique_ptr<test::TestHome> m_home;
    std::unique_ptr<Database> m_db;
};

void TransactionImportTest::initTestCase()
{
    VESPO_REQUIRE_BACKEND();
    // The home and the database live for the whole run; each test clears only rows, in init.
    m_home = std::make_unique<test::TestHome>();
    QVERIFY(m_home->install());
    m_db = m_home->open();
    QVERIFY(m_db);
}

void TransactionImportTest::init()
{
    // Emptying every request table before each test resets the stored rows, so each test's
    // expected numbers start at 1.
    for (const QString& table : Schema::requestTables())
        QVERIFY(!m_db->exec(QStringLiteral("DELETE FROM ") + table));
    QVERIFY(!m_db->exec(QStringLiteral("DELETE FROM T_INDAGINI")));
    // After the delete, 01 and 02 are the only codes in T_INDAGINI, which the fixtures' code
    // checks depend on.
    for (const char* code : {"01", "02"})
        QVERIFY(
            !m_db->exec(QStringLiteral("INSERT INTO T_INDAGINI (COD, DES) VALUES (?, ?)"),
                        {QString::fromLatin1(code), QStringLiteral("TIPO ") + QString::fromLatin1(code)}));
    // Storing needs this request row; failedStoreKeepsTheOldRows deletes it to make a replace
    // fail.
    QVERIFY(!m_db->exec(QStringLiteral("INSERT INTO A_DATIGENERALI (CODICE_UNIVOCO) VALUES (?)"), {request}));
}

void TransactionImportTest::cleanupTestCase()
{
    // The database goes first because it was opened from files inside the home.
    m_db.reset();
    m_home.reset();
}

// The same rows exist in each of the four formats, so one set of expectations checks every reader.
void TransactionImportTest::readsEveryKindOfSheet_data()
{
    QTest::addColumn<QString>("file");
    for (const char* kind : {"xls", "xlsx", "ods", "csv"})
        QTest::newRow(kind) << QStringLiteral("operazioni.") + QString::fromLatin1(kind);
}

// Row 2: 31/12/21 and a true date, -150,5, no currency nor executor; row 3: a true
// date, a number, lower case; row 4 refused; row 5 a decimal point; row 6 has an
// empty column A, so row 7 is never read.
void TransactionImportTest::readsEveryKindOfSheet()
{
    QFETCH(QString, file);
    TransactionImport import(*m_db, context());
    const TransactionImport::Sheet sheet = import.read(fixture(file));
    QVERIFY2(sheet.ok(), qPrintable(sheet.error));
    // lastRow is 5 because the empty first column of row 6 stops reading. The same value reaches
    // the progress callback as its second argument.
    QCOMPARE(sheet.lastRow, 5);
    QCOMPARE(sheet.rowNumbers, (QList<int>{2, 3, 5}));
    QCOMPARE(sheet.refused.size(), 1);
    QCOMPARE(sheet.refused[0].row, 4);
    // Every reason for row 4 is kept, in order, not only the first one.
    QCOMPARE(sheet.refused[0].reasons,
             (QStringList{QStringLiteral("Data REGISTRAZIONE operazione non valida"),
                          QStringLiteral("Codice Rapporto non trovato in tabella rapporti"),
                          QStringLiteral("Descrizione operazione non valida"),
                          QStringLiteral("Importo non numerico: ABC")}));

    QList<int> progress;
    const TransactionImport::Result result =
        import.store(sheet, TransactionImport::Mode::Add, [&](int row, int last) {
            QCOMPARE(last, 5);
            progress << row;
        });
    QVERIFY(!result.error);
    QCOMPARE(result.stored, 3);
    QCOMPARE(progress, (QList<int>{2, 3, 5}));
    const auto d = [](int y, int m, int day) {
        return QDate(y, m, day).toString(QStringLiteral("dd/MM/yyyy"));
    };
    // Numbers run 1 to 3 in sheet order. An amount is stored without its sign, which has its own
    // column, so -150,5 becomes - and 150.5. An empty currency becomes EUR.
    QCOMPARE(stored(),
             (QStringList{QStringLiteral("1|%1|%2|%2|01|-|150.5|EUR|BONIFICO IN USCITA|%1|LUIGI|VERDI|1")
                              .arg(personCf, d(2021, 12, 31)),
                          QStringLiteral("2|%1|%2|%2|02|+|200|USD|PRELIEVO|RSSMRA80A01H501U|MARIO|ROSSI|1")
                              .arg(personCf, d(2022, 1, 15)),
                          QStringLiteral("3|%1|%2|%2|01|+|1234.5|EUR|ULTIMA|%1|LUIGI|VERDI|1")
                              .arg(personCf, d(2022, 2, 1))}));

    // log takes the sheet, the result, an error text (empty here) and the date printed in the
    // heading; passing the date keeps the output fixed.
    const QStringList log = import.log(sheet, result, {}, QDate(2026, 3, 7));
    QCOMPARE(log.mid(0, 6),
             (QStringList{QStringLiteral(" "),
                          QStringLiteral("IMPORT OPERAZIONI PER RAPPORTO: CC 1000 CONTO CORRENTE"),
                          QStringLiteral(" "), QStringLiteral("Archivio di input: ") + fixture(file),
                          QStringLiteral("Data : 07/03/2026"), QStringLiteral(" ")}));
    // After the six heading lines each row gets a blank line and then its verdict. A refused row
    // first lists its reasons, each prefixed by Riga and the row number with no space. A count
    // line closes the log.
    QCOMPARE(
        log.mid(6),
        (QStringList{QStringLiteral(" "), QStringLiteral("RIGA 2- : importata correttamente"),
                     QStringLiteral(" "), QStringLiteral("RIGA 3- : importata correttamente"),
                     QStringLiteral(" "), QStringLiteral("Riga4Data REGISTRAZIONE operazione non valida"),
                     QStringLiteral("Riga4Codice Rapporto non trovato in tabella rapporti"),
                     QStringLiteral("Riga4Descrizione operazione non valida"),
                     QStringLiteral("Riga4Importo non numerico: ABC"), QStringLiteral("RIGA 4- : scartata"),
                     QStringLiteral(" "), QStringLiteral("RIGA 5- : importata correttamente"),
                     QStringLiteral(" "), QStringLiteral("Operazioni importate: 3, righe scartate: 1")}));
}

void TransactionImportTest::rowRules_data()
{
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<QString>("stored"); // dates, sign, amount, currency; empty when refused
    QTest::addColumn<QString>("refusal");
    // Six digits read as day, month and two-digit year, so 311221 becomes 31/12/2021.
    QTest::newRow("six digits") << QByteArray("311221;010122;01;-150,5;;X")
                                << "31/12/2021|01/01/2022|-|150.5|EUR"
                                << "";
    // Dots as separators in the date, a two-digit year, a dot for thousands and a comma for
    // decimals give 1234.5. The currency chf is upper-cased.
    QTest::newRow("thousands and comma")
        << QByteArray("01.02.2022;01/02/22;01;1.234,50;chf;X") << "01/02/2022|01/02/2022|+|1234.5|CHF"
        << "";
    QTest::newRow("zero is positive")
        << QByteArray("01/02/2022;01/02/2022;01;0;;X") << "01/02/2022|01/02/2022|+|0|EUR"
        << "";
    // A time after the date makes the booking date invalid rather than being dropped.
    QTest::newRow("date with a time") << QByteArray("31/12/2021 10:30;01/01/2022;01;5;;X") << ""
                                      << "Riga 2: Data REGISTRAZIONE operazione non valida";
    QTest::newRow("no value date") << QByteArray("31/12/2021;;01;5;;X") << ""
                                   << "Riga 2: Data VALUTA operazione non valida";
    QTest::newRow("no type") << QByteArray("31/12/2021;31/12/2021;;5;;X") << ""
                             << "Riga 2: Codice Rapporto non valido";
    QTest::newRow("no amount") << QByteArray("31/12/2021;31/12/2021;01;;;X") << ""
                               << "Riga 2: Importo non valido";
    // The refusal repeats the amount text upper-cased.
    QTest::newRow("amount in words") << QByteArray("31/12/2021;31/12/2021;01;cento euro;;X") << ""
                                     << "Riga 2: Importo non numerico: CENTO EURO";
    // 300 E's pass the 255-character limit quoted in the message.
    QTest::newRow("currency too long")
        << QByteArray("31/12/2021;31/12/2021;01;5;") + QByteArray(300, 'E') + ";X"
        << ""
        << "Riga 2: Divisa: testo troppo lungo (al massimo 255 caratteri)";
}

void TransactionImportTest::rowRules()
{
    QFETCH(QByteArray, row);
    QFETCH(QString, stored);
    QFETCH(QString, refusal);
    // The header line makes the tested row sheet row 2, which the refusal texts name.
    const QString path = write(QStringLiteral("riga.csv"), "INTESTAZIONE\r\n" + row + "\r\n");
    TransactionImport import(*m_db, context());
    const TransactionImport::Sheet sheet = import.read(path);
    QVERIFY(sheet.ok());
    // With one data row there is at most one refused entry. refusalLine renders it as Riga, the
    // row number, a colon and the reasons.
    QCOMPARE(sheet.refused.isEmpty() ? QString() : TransactionImport::refusalLine(sheet.refused.first()),
             refusal);
    // store runs even when the row was refused, and must then add nothing.
    QVERIFY(!import.store(sheet, TransactionImport::Mode::Add).error);
    QStringList rows;
    for (const QString& r : this->stored()) {
        const QStringList cells = r.split(QLatin1Char('|'));
        // Keeps the booking date, value date, sign, amount and currency, in the order the stored
        // column lists them.
        rows << QStringList{cells[2], cells[3], cells[5], cells[6], cells[7]}.join(QLatin1Char('|'));
    }
    QCOMPARE(rows, stored.isEmpty() ? QStringList() : QStringList{stored});
}

void TransactionImportTest::secondRowEmptyImportsNothing()
{
    // A lone space in column A of row 2 counts as empty and ends reading, so the valid row 3 is
    // never read.
    const QString path = write(QStringLiteral("vuoto.csv"),
                               "DATA;VALUTA\r\n ;01/01/2022;01;5;;X\r\n01/01/2022;01/01/2022;01;5;;X\r\n");
    TransactionImport import(*m_db, context());
    const TransactionImport::Sheet sheet = import.read(path);
    QVERIFY(sheet.ok());
    // lastRow is 1 because only the header was passed.
    QCOMPARE(sheet.lastRow, 1);
    QVERIFY(sheet.rowNumbers.isEmpty() && sheet.refused.isEmpty());
    const TransactionImport::Result result = import.store(sheet, TransactionImport::Mode::Add);
    QVERIFY(!result.error);
    QVERIFY(stored().isEmpty());
    const QStringList log = import.log(sheet, result, {}, QDate(2026, 3, 7));
    QCOMPARE(log.size(), 8); // the heading, a blank line and the outcome
}

void TransactionImportTest::addingNumbersOnAndReplacingTakesEverySubject()
{
    // Three Add imports of ten rows number the rows 1 to 30, with each import continuing after the
    // highest existing number.
    const QString path = write(QStringLiteral("dieci.csv"), tenRows());
    for (int i = 0; i < 3; ++i) {
        TransactionImport import(*m_db, context());
        QVERIFY(!import.store(import.read(path), TransactionImport::Mode::Add).error);
    }
    QStringList numbers;
    for (const QString& row : stored())
        numbers << row.section(QLatin1Char('|'), 0, 0);
    QStringList expected;
    for (int i = 1; i <= 30; ++i)
        expected << QString::number(i);
    QCOMPARE(numbers, expected);

    // Another subject's account of the same number goes too; another account stays.
    TransactionImport company(*m_db, context(QStringLiteral("01234567890"), QStringLiteral("01234567890")));
    QVERIFY(!company.store(company.read(path), TransactionImport::Mode::Add).error);
    TransactionImport::Context other = context();
    other.account = QStringLiteral("CC 2000");
    TransactionImport otherAccount(*m_db, other);
    QVERIFY(!otherAccount.store(otherAccount.read(path), TransactionImport::Mode::Add).error);

    TransactionImport import(*m_db, context());
    // Replace leaves only its own ten rows under CC 1000, numbered again from 1.
    QVERIFY(!import.store(import.read(path), TransactionImport::Mode::Replace).error);
    const QStringList rows = stored();
    QCOMPARE(rows.size(), 10);
    QVERIFY(rows.first().startsWith(QStringLiteral("1|") + personCf));
    QVERIFY(rows.last().startsWith(QStringLiteral("10|") + personCf));
    // The count is compared as text.
    QCOMPARE(test::rows(*m_db, QStringLiteral("SELECT COUNT(*) FROM B_OPERAZIONI WHERE NUMERO_RAPPORTO=?"),
                        {QStringLiteral("CC 2000")}),
             QStringList{QStringLiteral("10")});
}

void TransactionImportTest::unreadableFilesStoreNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error");
    const QByteArray garbage("questo non è un foglio di calcolo");
    // A fixed eight-byte header padded with zeros to 512 bytes must be recognised as a
    // password-protected .xlsx rather than as a broken one.
    const QByteArray compound = QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(504, '\0');
    QTest::newRow("xls") << "rotto.xls" << garbage << "il file non è un foglio Excel leggibile";
    QTest::newRow("xlsx") << "rotto.xlsx" << garbage << "il file non è un foglio .xlsx leggibile";
    QTest::newRow("ods") << "rotto.ods" << garbage << "il file non è un foglio .ods leggibile";
    QTest::newRow("xlsx with a password") << "segreto.xlsx" << compound << "il file è protetto da password";
    QTest::newRow("other kind") << "operazioni.txt" << garbage
                                << "tipo di file non riconosciuto (.xls, .xlsx, .ods o .csv)";
    // An empty name writes nothing, so the path points at a file that does not exist.
    QTest::newRow("missing") << "" << QByteArray() << "il file non esiste";
}

void TransactionImportTest::unreadableFilesStoreNothing()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    const QString path = name.isEmpty() ? m_home->file(QStringLiteral("manca.xlsx")) : write(name, content);
    TransactionImport import(*m_db, context());
    const TransactionImport::Sheet sheet = import.read(path);
    QCOMPARE(sheet.error, error);
    QVERIFY(sheet.rowNumbers.isEmpty());
    // With no result and the read error passed in, the log ends with the unreadable-file line.
    const QStringList log = import.log(sheet, std::nullopt, sheet.error, QDate(2026, 3, 7));
    QCOMPARE(log.last(), QStringLiteral("File non leggibile: ") + error);
}

// Replacing the rows of a request that another workstation deleted meanwhile: the
// removal is undone with the failed additions.
void TransactionImportTest::failedStoreKeepsTheOldRows()
{
    const QString path = write(QStringLiteral("dieci.csv"), tenRows());
    TransactionImport import(*m_db, context());
    const TransactionImport::Sheet sheet = import.read(path);
    QVERIFY(!import.store(sheet, TransactionImport::Mode::Add).error);
    // Deleting the request row makes the additions of the next replace fail.
    QVERIFY(!m_db->exec(QStringLiteral("DELETE FROM A_DATIGENERALI")));
    const TransactionImport::Result result = import.store(sheet, TransactionImport::Mode::Replace);
    QVERIFY(result.error);
    QCOMPARE(result.stored, 0);
    QCOMPARE(stored().size(), 10);
    // The log's last line pairs the failure heading with the error's describe() text.
    QCOMPARE(import.log(sheet, result, {}, QDate(2026, 3, 7)).last(),
             QStringLiteral("Nessuna operazione importata: ") + result.error->describe());
}

void TransactionImportTest::fileChangedAfterReadingStoresNothing()
{
    const QString path = write(QStringLiteral("dieci.csv"), tenRows());
    TransactionImport import(*m_db, context());
    const TransactionImport::Sheet sheet = import.read(path);
    // Only row 5 changes, to the impossible day 35. store still refuses the whole import because
    // the file differs from what read checked.
    write(QStringLiteral("dieci.csv"), QByteArray(tenRows()).replace("05/01/2022;05", "35/01/2022;05"));
    const TransactionImport::Result result = import.store(sheet, TransactionImport::Mode::Add);
    QVERIFY(result.error);
    // Nothing is stored even though rows 1 to 4 and 6 to 10 are unchanged.
    QCOMPARE(result.error->text, QStringLiteral("il file è cambiato dopo il controllo delle righe"));
    QVERIFY(stored().isEmpty());
}

void TransactionImportTest::commandImportsAndListsRefusals()
{
    // The command looks up the subject and the account, so both are inserted before it runs.
    QVERIFY(
        !m_db->exec(QStringLiteral("INSERT INTO B_SOGGETTI (CODICE_UNIVOCO, TIPO, CF, PIVA, NOME, COGNOME) "
                                   "VALUES (?, ?, ?, ?, ?, ?)"),
                    {request, QStringLiteral("PF"), personCf, QString(), QStringLiteral("LUIGI"),
                     QStringLiteral("VERDI")}));
    QVERIFY(!m_db->exec(
        QStringLiteral("INSERT INTO B_RAPPORTI (CODICE_UNIVOCO, CF, PIVA, NUMERO_RAPPORTO, TIPO_RAPPORTO) "
                       "VALUES (?, ?, ?, ?, ?)"),
        {request, personCf, QString(), account, QStringLiteral("01")}));
    const QString file = fixture(QStringLiteral("operazioni.xlsx"));
    // The arguments are the request, the subject code, an empty VAT number, the account and the
    // file.
    test::CliOutput o = test::runCli(
        m_home->path(), {QStringLiteral("import-transactions"), request, personCf, QString(), account, file});
    // The exit code is 1 even though three rows were stored and only one was refused.
    QCOMPARE(o.code, 1);
    // Standard output gives each refused row on one line with its reasons joined by semicolons,
    // then the totals.
    QCOMPARE(o.out,
             QStringLiteral("Riga 4: Data REGISTRAZIONE operazione non valida; Codice Rapporto non trovato "
                            "in tabella rapporti; Descrizione operazione non valida; Importo non numerico: "
                            "ABC (scartata)\nOperazioni importate: 3, righe scartate: 1\n"));
    QCOMPARE(stored().size(), 3);
    // The run also writes the full log to logPath for this home and request.
    const auto log = TextFile::read(TransactionImport::logPath(m_home->path(), request));
    QVERIFY(log && log->contains(QStringLiteral("RIGA 5- : importata correttamente")));

    // With --sostituisci and a missing file, the command fails on reading and the three stored
    // rows remain.
    o = test::runCli(m_home->path(),
                     {QStringLiteral("import-transactions"), QStringLiteral("--sostituisci"), request,
                      personCf, QString(), account, m_home->file(QStringLiteral("x.xls"))});
    QCOMPARE(o.code, 1);
    QVERIFY2(o.err.contains(QStringLiteral("il file non esiste")), qPrintable(o.err));
    QCOMPARE(stored().size(), 3);

    // NESSUNO is not in B_RAPPORTI, and the error names it.
    o = test::runCli(m_home->path(), {QStringLiteral("import-transactions"), request, personCf, QString(),
                                      QStringLiteral("NESSUNO"), file});
    QCOMPARE(o.code, 1);
    QVERIFY(o.err.contains(QStringLiteral("Rapporto NESSUNO")));
}

QTEST_GUILESS_MAIN(TransactionImportTest)
#include "test_transaction_import.moc"
