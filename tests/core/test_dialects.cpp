/*
 * Checks the SQL text that each database dialect produces against fixed expected strings. The
 * helpers look tables and columns up in Schema and pass them to a Dialect, so every expected
 * string depends on both the column definitions and how the dialect renders them. The SQL Server
 * rows are compared as exact text, spaces included, because no server runs. The other engines are
 * compared only for row limits, null tests and LIKE. The last test asks for a column's type as it
 * stood at earlier schema stages.
 */
#include <QtTest>

#include "Dialect.h"
#include "Schema.h"

using namespace vespo;

namespace {

// Expects both the table and the column to exist in Schema, because the pointer returned by
// column() is dereferenced as it is.
const Column& columnOf(const char* table, const char* column)
{
    return *Schema::table(QString::fromLatin1(table)).column(QString::fromLatin1(column));
}

// Builds the ALTER TABLE ... ADD statement for one schema column. The table name serves twice:
// once as the statement's text and once to find the column.
QString addColumn(const Dialect& d, const char* table, const char* column)
{
    return d.addColumn(QString::fromLatin1(table), columnOf(table, column));
}

// Renders CREATE TABLE from the table's own name and its full column list, so the expected text
// follows the schema's column order.
QString createTable(const Dialect& d, const char* table)
{
    const Table& t = Schema::table(QString::fromLatin1(table));
    return d.createTable(t.name, t.columns);
}

} // namespace

// No SQL Server runs here: its data definition is checked as the text the server
// databases of earlier versions were made with.
class TestDialects : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void sqlServerStatements_data();
    void sqlServerStatements();
    void rowLimitsAndNullTests_data();
    void rowLimitsAndNullTests();
    void olderShapeOfTheWidenedColumn();
};

void TestDialects::sqlServerStatements_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");
    const SqlServerDialect d;
    // Each row pairs the dialect's output, computed here while the data table is built, with the
    // expected text; the test function only compares the two.
    const auto row = [](const char* name, const QString& actual, const char* expected) {
        QTest::newRow(name) << actual << QString::fromUtf8(expected);
    };
    // The text must match byte for byte, including two spaces before COLLATE, two before the
    // closing parenthesis and a space before each comma.
    row("TAB_EXTRA", createTable(d, "TAB_EXTRA"),
        "CREATE TABLE [dbo].[TAB_EXTRA] ([TIPO] [nvarchar] (3)  COLLATE Latin1_General_CI_AS NULL , "
        "[COD] [nvarchar] (16)  COLLATE Latin1_General_CI_AS NULL , "
        "[DES] [nvarchar] (150)  COLLATE Latin1_General_CI_AS NULL  ) ON [PRIMARY]");
    // ADD statements leave the table name unbracketed, bracket the column and its type, and end
    // with a semicolon and a space.
    row("DIA_DATA", addColumn(d, "A_DATIGENERALI", "DIA_DATA"),
        "ALTER TABLE A_DATIGENERALI ADD [DIA_DATA] [nvarchar] (50); ");
    row("DIA_ESITO", addColumn(d, "A_DATIGENERALI", "DIA_ESITO"),
        "ALTER TABLE A_DATIGENERALI ADD [DIA_ESITO] [nvarchar] (150); ");
    row("DIA_RICEVUTA", addColumn(d, "A_DATIGENERALI", "DIA_RICEVUTA"),
        "ALTER TABLE A_DATIGENERALI ADD [DIA_RICEVUTA] [nvarchar] (150); ");
    row("DIA_INDIRIZZO", addColumn(d, "A_DATIGENERALI", "DIA_INDIRIZZO"),
        "ALTER TABLE A_DATIGENERALI ADD [DIA_INDIRIZZO] [nvarchar] (150); ");
    row("DIA_IDMSG", addColumn(d, "A_DATIGENERALI", "DIA_IDMSG"),
        "ALTER TABLE A_DATIGENERALI ADD [DIA_IDMSG] [nvarchar] (150); ");
    row("DIA_OGGETTO", addColumn(d, "A_DATIGENERALI", "DIA_OGGETTO"),
        "ALTER TABLE A_DATIGENERALI ADD [DIA_OGGETTO] [nvarchar] (150); ");
    row("DIA_ANOMALIA", addColumn(d, "A_DATIGENERALI", "DIA_ANOMALIA"),
        "ALTER TABLE A_DATIGENERALI ADD [DIA_ANOMALIA] [nvarchar] (250); ");
    row("DTRIS", addColumn(d, "A_DATIGENERALI", "DTRIS"),
        "ALTER TABLE A_DATIGENERALI ADD [DTRIS] [nvarchar] (8); ");
    row("TERMINE_RISPOSTA", addColumn(d, "A_DATIGENERALI", "TERMINE_RISPOSTA"),
        "ALTER TABLE A_DATIGENERALI ADD [TERMINE_RISPOSTA] [nvarchar] (250); ");
    row("MOTIVAZIONI", addColumn(d, "A_DATIGENERALI", "MOTIVAZIONI"),
        "ALTER TABLE A_DATIGENERALI ADD [MOTIVAZIONI] [nvarchar] (4000); ");
    row("ANNOTAZIONI", addColumn(d, "A_DATIGENERALI", "ANNOTAZIONI"),
        "ALTER TABLE A_DATIGENERALI ADD [ANNOTAZIONI] [nvarchar] (4000); ");
    row("RAP_SEGNO", addColumn(d, "B_RAPPORTI", "RAP_SEGNO"),
        "ALTER TABLE B_RAPPORTI ADD [RAP_SEGNO] [nvarchar] (1); ");
    // A float column carries no length, unlike the nvarchar ones.
    row("RAP_IMPORTO", addColumn(d, "B_RAPPORTI", "RAP_IMPORTO"),
        "ALTER TABLE B_RAPPORTI ADD [RAP_IMPORTO] [float]; ");
    row("RAP_DES", addColumn(d, "B_RAPPORTI", "RAP_DES"),
        "ALTER TABLE B_RAPPORTI ADD [RAP_DES] [nvarchar] (250); ");
    // value() unwraps the result, so this row expects SQL Server to give a statement for this
    // column. There are two spaces after ALTER COLUMN.
    row("DESCRIZIONE_OPERAZIONE",
        d.alterColumnType(QStringLiteral("A_OPERAZIONI"), columnOf("A_OPERAZIONI", "DESCRIZIONE_OPERAZIONE"))
            .value(),
        "ALTER TABLE A_OPERAZIONI ALTER COLUMN  [DESCRIZIONE_OPERAZIONE] [nvarchar] (4000); ");
    // The int column NUMR is followed by " ," with no space before the next bracket, unlike the
    // nvarchar columns.
    row("BASE_CSR", createTable(d, "BASE_CSR"),
        "CREATE TABLE [dbo].[BASE_CSR] ([CFENTE] [nvarchar] (50)  COLLATE Latin1_General_CI_AS NULL , "
        "[CSR] [nvarchar] (50)  COLLATE Latin1_General_CI_AS NULL , "
        "[CSRD] [nvarchar] (150)  COLLATE Latin1_General_CI_AS NULL , [NUMR] [int] NULL ,"
        "[NOMEF] [nvarchar] (150)  COLLATE Latin1_General_CI_AS NULL , "
        "[TPC] [nvarchar] (50)  COLLATE Latin1_General_CI_AS NULL , "
        "[TREC] [nvarchar] (50)  COLLATE Latin1_General_CI_AS NULL , "
        "[CUNI] [nvarchar] (50)  COLLATE Latin1_General_CI_AS NULL  ) ON [PRIMARY]");
    // Tables of the first release: float for doubles, datetime for dates, int for numbers.
    row("T_TRAP", createTable(d, "T_TRAP"),
        "CREATE TABLE [dbo].[T_TRAP] ([COD] [nvarchar] (255)  COLLATE Latin1_General_CI_AS NULL , "
        "[DES] [nvarchar] (255)  COLLATE Latin1_General_CI_AS NULL  ) ON [PRIMARY]");
    // The three calls show the type mapping on one table: int, datetime and float, joined with
    // single spaces.
    const Table& oextra = Schema::table(QStringLiteral("B_OEXTRA"));
    row("B_OEXTRA column types",
        QStringList({d.columnType(*oextra.column(QStringLiteral("PROG_OPX"))),
                     d.columnType(*oextra.column(QStringLiteral("DATA_VALUTA"))),
                     d.columnType(*oextra.column(QStringLiteral("IMPORTO")))})
            .join(QLatin1Char(' ')),
        "[int] [datetime] [float]");
    // Both acquire statements take the resource as a bound parameter. Only the session lock has a
    // release statement, since a transaction-owned application lock ends with its transaction.
    row("locks",
        QStringList({d.transactionLock(), d.sessionLock(), d.sessionUnlock()}).join(QLatin1Char('\n')),
        "EXEC sp_getapplock @Resource = ?, @LockMode = 'Exclusive', @LockOwner = 'Transaction'\n"
        "EXEC sp_getapplock @Resource = ?, @LockMode = 'Exclusive', @LockOwner = 'Session'\n"
        "EXEC sp_releaseapplock @Resource = ?, @LockOwner = 'Session'");
    // HOLDLOCK together with ROWLOCK keeps a shared lock on the matched row until the transaction
    // ends. The WHERE text passes through unchanged.
    row("row kept until the end of the transaction",
        d.selectForShare(QStringLiteral("A_DATIGENERALI"), QStringLiteral("CODICE_UNIVOCO=?")),
        "SELECT 1 FROM A_DATIGENERALI WITH (HOLDLOCK, ROWLOCK) WHERE CODICE_UNIVOCO=?");
}

void TestDialects::sqlServerStatements()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

void TestDialects::rowLimitsAndNullTests_data()
{
    // The engine is carried as an int and turned back into Engine in the test function.
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("top");
    QTest::addColumn<QString>("null");
    QTest::addColumn<QString>("like");
    QTest::newRow("SQL Server") << int(Engine::SqlServer) << "SELECT TOP 200 COD FROM T_TRAP ORDER BY COD"
                                << "DATA_RISPOSTA IS NULL"
                                << "DES LIKE ?";
    // PostgreSQL gets ILIKE with the ICU root collation, while SQL Server and SQLite keep plain
    // LIKE.
    QTest::newRow("PostgreSQL") << int(Engine::Postgres) << "SELECT COD FROM T_TRAP ORDER BY COD LIMIT 200"
                                << "DATA_RISPOSTA IS NULL"
                                << "DES COLLATE \"und-x-icu\" ILIKE ?";
    QTest::newRow("SQLite") << int(Engine::Sqlite) << "SELECT COD FROM T_TRAP ORDER BY COD LIMIT 200"
                            << "DATA_RISPOSTA IS NULL"
                            << "DES LIKE ?";
}

void TestDialects::rowLimitsAndNullTests()
{
    QFETCH(int, engine);
    QFETCH(QString, top);
    QFETCH(QString, null);
    QFETCH(QString, like);
    const auto d = Dialect::create(Engine(engine));
    // The input ends with a semicolon and no expected text has one, so selectTop drops it. SQL
    // Server puts TOP 200 right after SELECT; the other engines append LIMIT 200.
    QCOMPARE(d->selectTop(200, QStringLiteral("COD FROM T_TRAP ORDER BY COD;")), top);
    QCOMPARE(d->isNull(QStringLiteral("DATA_RISPOSTA")), null);
    QCOMPARE(d->like(QStringLiteral("DES")), like);
}

void TestDialects::olderShapeOfTheWidenedColumn()
{
    const Column& description = columnOf("A_OPERAZIONI", "DESCRIZIONE_OPERAZIONE");
    const SqlServerDialect d;
    // asOf gives the column as defined at a given stage: 255 characters at Fxd, and at Ar4 the
    // 4000 that the ALTER COLUMN row widens it to.
    QCOMPARE(d.columnType(description.asOf(SchemaStage::Fxd)), QString("[nvarchar] (255)"));
    QCOMPARE(d.columnType(description.asOf(SchemaStage::Ar4)), QString("[nvarchar] (4000)"));
}

QTEST_GUILESS_MAIN(TestDialects)
#include "test_dialects.moc"
