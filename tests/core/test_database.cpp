/*
 * Checks the Database wrapper over Qt SQL: exec and query, Query reads, Transaction, reusable
 * Statement objects, prepareInsert built from the Schema, the catalog and the dialect helpers.
 * init gives each test function a fresh test home with the current schema and one connection, and
 * cleanup drops them in reverse order. The same tests run on the local SQLite engine and on a
 * server engine. engine() picks the checks where storage differs, such as dates kept as ISO text
 * locally.
 */
#include <QtTest>

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include "Conversions.h"
#include "Database.h"
#include "SchemaBuilder.h"
#include "TestHome.h"

using namespace vespo;

class TestDatabase : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void init();
    void cleanup();
    void nullAndEmptyTextStayApart();
    void columnsFoundWithoutCase();
    void datesRoundTrip();
    void transactionRollsBackWhenLeftUncommitted();
    void valuesWithQuotesAreBound();
    void likeIgnoresCase();
    void catalogKeepsToTheOwnTables();
    void statementRunsAgainWithNewValues_data();
    void statementRunsAgainWithNewValues();
    void failedPrepareFailsEveryRun();
    void prepareInsertTakesColumnsFromSchema_data();
    void prepareInsertTakesColumnsFromSchema();
    void readsAsTheDriverDoes_data();
    void readsAsTheDriverDoes();
    void statementsCloseWithTheConnection();

  private:
    std::unique_ptr<test::TestHome> m_home;
    std::unique_ptr<Database> m_db;
};

void TestDatabase::init()
{
    // A QVERIFY failure in init fails the test function about to run.
    VESPO_REQUIRE_BACKEND();
    m_home = std::make_unique<test::TestHome>();
    QVERIFY(m_home->installOld(SchemaStage::Current));
    m_db = m_home->open();
    QVERIFY(m_db);
}

void TestDatabase::cleanup()
{
    // The connection is dropped before the home it was opened from.
    m_db.reset();
    m_home.reset();
}

// Three kinds of missing value: QVariant() stores Null, null text stores a non-Null value, and
// empty text stores a non-Null value. text() still reads Null as an empty string.
void TestDatabase::nullAndEmptyTextStayApart()
{
    QVERIFY(!m_db->exec(
        QStringLiteral("INSERT INTO A_DATIGENERALI (CODICE_UNIVOCO, DATA_RISPOSTA, DIA_ESITO, ENTE) "
                       "VALUES (?, ?, ?, ?)"),
        {QStringLiteral("A"), QVariant(), QString(), QStringLiteral("")}));
    Query q = m_db->query(QStringLiteral("SELECT DATA_RISPOSTA, DIA_ESITO, ENTE FROM A_DATIGENERALI"));
    QVERIFY(q.next());
    QVERIFY(q.isNull(QStringLiteral("DATA_RISPOSTA")));
    QVERIFY(!q.isNull(QStringLiteral("DIA_ESITO")));
    QVERIFY(!q.isNull(QStringLiteral("ENTE")));
    QCOMPARE(q.text(QStringLiteral("DATA_RISPOSTA")), QString(""));

    // A Null read from a row binds back as Null.
    const QVariant readNull = q.value(QStringLiteral("DATA_RISPOSTA"));
    // COALESCE(?, 'x') = 'x' holds only when the bound value is Null, so a count of 1 proves the
    // value read back was bound as Null.
    Query nulls =
        m_db->query(QStringLiteral("SELECT COUNT(*) FROM A_DATIGENERALI WHERE DATA_RISPOSTA IS NULL AND "
                                   "COALESCE(?, 'x') = 'x'"),
                    {readNull});
    QVERIFY(nulls.next());
    QCOMPARE(nulls.value(0).toInt(), 1);
}

// The value is searched in lower case and the column names are looked up in mixed case; both must
// still match.
void TestDatabase::columnsFoundWithoutCase()
{
    QVERIFY(
        !m_db->exec(QStringLiteral("INSERT INTO B_SOGGETTI (CODICE_UNIVOCO, CF, SCOMUNE) VALUES (?, ?, ?)"),
                    {QStringLiteral("A"), QStringLiteral("RSSMRA80A01H501U"), QStringLiteral("ROMA")}));
    Query q = m_db->query(QStringLiteral("SELECT * FROM B_SOGGETTI WHERE cf=?"),
                          {QStringLiteral("rssmra80a01h501u")});
    QVERIFY(q.next()); // text compares without case, as on the server databases
    QCOMPARE(q.text(QStringLiteral("sCOMUNE")), QString("ROMA"));
    QCOMPARE(q.text(QStringLiteral("Cf")), QString("RSSMRA80A01H501U"));
}

void TestDatabase::datesRoundTrip()
{
    const QDateTime birth(QDate(1980, 1, 1), QTime(0, 0));
    QVERIFY(!m_db->exec(
        QStringLiteral("INSERT INTO B_SOGGETTI (CODICE_UNIVOCO, CF, DATA_NASCITA) VALUES (?, ?, ?)"),
        {QStringLiteral("A"), QStringLiteral("X"), birth}));
    QVERIFY(!m_db->exec(
        QStringLiteral("INSERT INTO B_SOGGETTI (CODICE_UNIVOCO, CF, DATA_NASCITA) VALUES (?, ?, ?)"),
        {QStringLiteral("A"), QStringLiteral("Y"), conv::zeroDate()}));
    // ORDER BY CF puts X, with the real birth date, before Y, with the zero date.
    Query raw = m_db->query(QStringLiteral("SELECT DATA_NASCITA FROM B_SOGGETTI ORDER BY CF"));
    const bool local = m_db->engine() == Engine::Sqlite; // dates stored as ISO text there
    QVERIFY(raw.next());
    if (local)
        QCOMPARE(raw.value(0).toString(), QString("1980-01-01 00:00:00"));
    QCOMPARE(raw.date(QStringLiteral("DATA_NASCITA")), birth);
    QVERIFY(raw.next());
    if (local)
        QCOMPARE(raw.value(0).toString(), QString("1899-12-30 00:00:00"));
    QCOMPARE(raw.date(QStringLiteral("DATA_NASCITA")), conv::zeroDate());
    QCOMPARE(conv::toText(raw.date(QStringLiteral("DATA_NASCITA"))), QString(""));
}

// A Transaction destroyed without commit rolls back, leaving 0 rows. The committed one leaves 1.
// An empty error() means the transaction began.
void TestDatabase::transactionRollsBackWhenLeftUncommitted()
{
    {
        Transaction t(*m_db);
        QVERIFY(!t.error());
        QVERIFY(!m_db->exec(QStringLiteral("INSERT INTO T_RAMO (COD, DES) VALUES (?, ?)"),
                            {QStringLiteral("1"), QStringLiteral("x")}));
    }
    Query q = m_db->query(QStringLiteral("SELECT COUNT(*) FROM T_RAMO"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 0);
    {
        Transaction t(*m_db);
        QVERIFY(!m_db->exec(QStringLiteral("INSERT INTO T_RAMO (COD, DES) VALUES (?, ?)"),
                            {QStringLiteral("1"), QStringLiteral("x")}));
        QVERIFY(!t.commit());
    }
    Query after = m_db->query(QStringLiteral("SELECT COUNT(*) FROM T_RAMO"));
    QVERIFY(after.next());
    QCOMPARE(after.value(0).toInt(), 1);
}

// Quotes, non-ASCII characters and SQL text are bound as values. They are stored verbatim, are
// found again by equality, and leave T_RAMO in place.
void TestDatabase::valuesWithQuotesAreBound()
{
    const QString odd = QStringLiteral("D'ANGELO \"il\" ¦€ àé'); DROP TABLE T_RAMO; --");
    QVERIFY(!m_db->exec(QStringLiteral("INSERT INTO T_RAMO (COD, DES) VALUES (?, ?)"),
                        {QStringLiteral("1"), odd}));
    Query q = m_db->query(QStringLiteral("SELECT COD FROM T_RAMO WHERE DES=?"), {odd});
    QVERIFY(q.next());
    QCOMPARE(q.text(QStringLiteral("COD")), QString("1"));
}

void TestDatabase::likeIgnoresCase()
{
    QVERIFY(!m_db->exec(QStringLiteral("INSERT INTO T_COMUNI (COMUNE, CAP, PRO) VALUES (?, ?, ?)"),
                        {QStringLiteral("Sant'Angelo"), QStringLiteral("00010"), QStringLiteral("RM")}));
    // like() builds this engine's case-blind comparison with one placeholder, so "SANT'%" finds
    // "Sant'Angelo".
    Query q =
        m_db->query(QStringLiteral("SELECT COMUNE FROM T_COMUNI WHERE ") +
                        m_db->dialect().like(QStringLiteral("COMUNE")) + QStringLiteral(" ORDER BY COMUNE"),
                    {QStringLiteral("SANT'%")});
    QVERIFY2(q.ok(), qPrintable(q.error() ? q.error()->describe() : QString()));
    QVERIFY(q.next());
    QCOMPARE(q.text(QStringLiteral("COMUNE")), QString("Sant'Angelo"));
    // selectTop takes the text that follows SELECT and limits the result to the given number of
    // rows.
    Query top = m_db->query(m_db->dialect().selectTop(1, QStringLiteral("PRO FROM T_COMUNI WHERE CAP=?")),
                            {QStringLiteral("00010")});
    QVERIFY(top.next());
    QCOMPARE(top.text(QStringLiteral("PRO")), QString("RM"));
}

// The catalog must list exactly the schema's tables, with nothing else from the engine. Columns
// come back in declared order, not sorted.
void TestDatabase::catalogKeepsToTheOwnTables()
{
    QStringList tables = m_db->tableNames();
    for (QString& t : tables)
        t = t.toUpper();
    tables.sort();
    QStringList expected;
    for (const Table& t : Schema::tables())
        expected << t.name;
    expected.sort();
    QCOMPARE(tables, expected);
    QStringList columns = m_db->columnNames(QStringLiteral("TAB_EXTRA"));
    for (QString& c : columns)
        c = c.toUpper();
    QCOMPARE(columns, QStringList({"TIPO", "COD", "DES"}));
}

// One statement, prepared once, runs twice with the values of each row: the value
// under test, then an ordinary one. Text stays text even when null; only a null
// QVariant stores Null.
void TestDatabase::statementRunsAgainWithNewValues_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("storedNull");
    QTest::addColumn<QString>("read");
    QTest::newRow("null value") << QVariant() << true << QString("");
    QTest::newRow("null text") << QVariant(QString()) << false << QString("");
    QTest::newRow("empty text") << QVariant(QStringLiteral("")) << false << QString("");
    QTest::newRow("text") << QVariant(QStringLiteral("D'ANGELO ¦€")) << false << QString("D'ANGELO ¦€");
    QTest::newRow("two and three bytes") << QVariant(QStringLiteral("àł€中")) << false << QString("àł€中");
    QTest::newRow("outside the basic plane") << QVariant(QStringLiteral("a𝄞b")) << false << QString("a𝄞b");
}

// Runs each prepared statement again with new values. The update with COD<>'1' changes only row 2,
// giving 1. The update with COD<>'3' changes rows 1 and 2, giving 2. The failing run reports 2
// placeholders expected and 1 given. The literal '?' is not counted, so one value is enough.
void TestDatabase::statementRunsAgainWithNewValues()
{
    QFETCH(QVariant, value);
    QFETCH(bool, storedNull);
    QFETCH(QString, read);

    Statement insert = m_db->prepare(QStringLiteral("INSERT INTO T_RAMO (COD, DES) VALUES (?, ?)"));
    QVERIFY(insert.ok());
    QVERIFY(insert.exec({QStringLiteral("1"), value}));
    QCOMPARE(insert.rowsAffected(), 1);
    QVERIFY(insert.exec({QStringLiteral("2"), QStringLiteral("altro")}));

    Statement select = m_db->prepare(QStringLiteral("SELECT COD, DES FROM T_RAMO WHERE COD=?"));
    QVERIFY(select.exec({QStringLiteral("1")}));
    QVERIFY(select.next());
    QCOMPARE(select.columnCount(), 2);
    QCOMPARE(select.columnName(1).toUpper(), QString("DES"));
    QCOMPARE(select.isNull(QStringLiteral("des")), storedNull);
    QCOMPARE(select.text(QStringLiteral("DES")), read);
    QVERIFY(!select.next());
    QVERIFY(select.exec({QStringLiteral("2")}));
    QVERIFY(select.next());
    QCOMPARE(select.text(QStringLiteral("DES")), QString("altro"));

    Statement update = m_db->prepare(QStringLiteral("UPDATE T_RAMO SET DES=? WHERE COD<>?"));
    QVERIFY(update.exec({QStringLiteral("x"), QStringLiteral("1")}));
    QCOMPARE(update.rowsAffected(), 1);
    QVERIFY(update.exec({QStringLiteral("y"), QStringLiteral("3")}));
    QCOMPARE(update.rowsAffected(), 2);

    // A value left out fails the run instead of reusing the previous run's value;
    // a "?" inside a literal is no placeholder.
    QVERIFY(!update.exec({QStringLiteral("z")}));
    QVERIFY(update.error()->text.contains(QStringLiteral("2 attesi, 1 dati")));
    Statement literal = m_db->prepare(QStringLiteral("SELECT COUNT(*) FROM T_RAMO WHERE DES<>'?' AND COD=?"));
    QVERIFY(literal.exec({QStringLiteral("1")}));
}

// Whether the driver reports the fault at prepare or at the first run, every run fails, an error
// is kept, and next() gives false. A default-constructed Statement behaves the same way.
void TestDatabase::failedPrepareFailsEveryRun()
{
    // Some drivers find the fault only when the statement runs: either way no run succeeds.
    Statement bad = m_db->prepare(QStringLiteral("SELECT NESSUNA FROM TABELLA_ASSENTE WHERE COD=?"));
    QVERIFY(!bad.exec({QStringLiteral("1")}));
    QVERIFY(!bad.ok());
    QVERIFY(bad.error());
    QVERIFY(!bad.error()->text.isEmpty());
    QVERIFY(!bad.exec({QStringLiteral("2")}));
    QVERIFY(bad.error());
    QVERIFY(!bad.next());

    Statement never;
    QVERIFY(!never.ok());
    QVERIFY(!never.exec());
}

void TestDatabase::prepareInsertTakesColumnsFromSchema_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<bool>("valid");
    QTest::newRow("all columns") << QString("T_COMUNI") << QStringList()
                                 << QVariantList{QStringLiteral("ROMA"), QStringLiteral("00100"),
                                                 QStringLiteral("RM")}
                                 << true;
    QTest::newRow("subset") << QString("B_SOGGETTI") << QStringList{"CODICE_UNIVOCO", "DATA_NASCITA", "CF"}
                            << QVariantList{QStringLiteral("A"), QDateTime(QDate(1980, 1, 1), QTime(0, 0)),
                                            QStringLiteral("X")}
                            << true;
    QTest::newRow("subset in any case") << QString("t_comuni") << QStringList{"pro", "comune"}
                                        << QVariantList{QStringLiteral("RM"), QStringLiteral("ROMA")} << true;
    QTest::newRow("unknown column") << QString("B_SOGGETTI") << QStringList{"CF", "NESSUNA"}
                                    << QVariantList{QStringLiteral("X"), QStringLiteral("Y")} << false;
    QTest::newRow("unknown table") << QString("NESSUNA") << QStringList() << QVariantList{QStringLiteral("X")}
                                   << false;
}

// Empty columns means every schema column, in schema order. Names match without case. An unknown
// column or table gives a statement that is not ok, and every run of it fails. Each valid row is
// inserted twice, so exactly two rows must exist afterwards.
void TestDatabase::prepareInsertTakesColumnsFromSchema()
{
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QFETCH(QVariantList, values);
    QFETCH(bool, valid);

    Statement insert = m_db->prepareInsert(table, columns);
    QCOMPARE(insert.ok(), valid);
    QCOMPARE(insert.exec(values), valid);
    QCOMPARE(insert.exec(values), valid);
    if (!valid) {
        QVERIFY(insert.error());
        return;
    }
    Query q = m_db->query(QStringLiteral("SELECT * FROM ") + table);
    QVERIFY(q.next());
    const QStringList names = columns.isEmpty() ? Schema::table(table).columnNames() : columns;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QVariant expected = values[i];
        // Dates are compared as dates, because their stored text differs between engines.
        if (expected.typeId() == QMetaType::QDateTime)
            QCOMPARE(q.date(names[i]), expected.toDateTime());
        else
            QCOMPARE(q.text(names[i]), expected.toString());
    }
    QVERIFY(q.next());
    QVERIFY(!q.next());
}

// Cases cover stored column types, qualified and aliased names, an expression, aggregates, an
// empty result, several kinds of bound value, unknown names, and an update that returns no
// columns.
void TestDatabase::readsAsTheDriverDoes_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("params");
    const QString rows = QStringLiteral(" FROM B_OPERAZIONI WHERE CODICE_UNIVOCO=? ORDER BY PROG_OPE");
    QTest::newRow("stored columns") << QStringLiteral("SELECT PROG_OPE, IMPORTO, DATA_REGISTRAZIONE, "
                                                      "DESCRIZIONE, DIVISA, SEGNO") +
                                           rows
                                    << QVariantList{QStringLiteral("A")};
    QTest::newRow("qualified and renamed")
        << QStringLiteral("SELECT B_OPERAZIONI.DESCRIZIONE, IMPORTO AS Somma, PROG_OPE * 2 AS DOPPIO") + rows
        << QVariantList{QStringLiteral("A")};
    QTest::newRow("aggregates") << QStringLiteral("SELECT COUNT(*), MAX(PROG_OPE), SUM(IMPORTO) FROM "
                                                  "B_OPERAZIONI WHERE CODICE_UNIVOCO=?")
                                << QVariantList{QStringLiteral("A")};
    QTest::newRow("no rows") << QStringLiteral("SELECT DESCRIZIONE") + rows
                             << QVariantList{QStringLiteral("Z")};
    QTest::newRow("bound kinds") << QStringLiteral("SELECT COUNT(*) FROM B_OPERAZIONI WHERE PROG_OPE=? AND "
                                                   "IMPORTO>? AND DATA_REGISTRAZIONE=? AND DESCRIZIONE=?")
                                 << QVariantList{2, 1.5, QDateTime(QDate(2024, 2, 29), QTime(13, 5, 0)),
                                                 QStringLiteral("D'ANGELO ¦€")};
    QTest::newRow("unknown column") << QStringLiteral("SELECT NESSUNA") + rows
                                    << QVariantList{QStringLiteral("A")};
    QTest::newRow("unknown table") << QStringLiteral("SELECT COD FROM TABELLA_ASSENTE") << QVariantList{};
    QTest::newRow("update") << QStringLiteral("UPDATE B_OPERAZIONI SET DIVISA=? WHERE CODICE_UNIVOCO=?")
                            << QVariantList{QStringLiteral("USD"), QStringLiteral("A")};
}

// Statements read, name and count what a plain Qt query on the same connection does.
void TestDatabase::readsAsTheDriverDoes()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, params);
    // Row 1 has empty text, a Null DIVISA and a null-text SEGNO. Row 2 has a large fractional
    // amount and non-ASCII text.
    Statement insert = m_db->prepareInsert(
        QStringLiteral("B_OPERAZIONI"),
        {"CODICE_UNIVOCO", "PROG_OPE", "IMPORTO", "DATA_REGISTRAZIONE", "DESCRIZIONE", "DIVISA", "SEGNO"});
    QVERIFY(insert.exec({QStringLiteral("A"), 1, 10.25, QDateTime(QDate(2024, 2, 29), QTime(0, 0)),
                         QStringLiteral(""), QVariant(), QString()}));
    QVERIFY(insert.exec({QStringLiteral("A"), 2, 1e9 + 0.5, QDateTime(QDate(2024, 2, 29), QTime(13, 5, 0)),
                         QStringLiteral("D'ANGELO ¦€"), QStringLiteral("EUR"), QStringLiteral("-")}));

    Statement statement = m_db->prepare(sql);
    const bool ran = statement.exec(params);
    // A plain forward-only QSqlQuery on the same connection gives the reference result.
    QSqlQuery plain(m_db->handle());
    plain.setForwardOnly(true);
    bool plainRan = plain.prepare(sql);
    // On SQLite, dates are bound as ISO text, the form they are stored in there, so the plain
    // query matches the same rows.
    for (qsizetype i = 0; plainRan && i < params.size(); ++i)
        plain.bindValue(int(i), m_db->engine() == Engine::Sqlite && params[i].typeId() == QMetaType::QDateTime
                                    ? QVariant(conv::toIsoText(params[i].toDateTime()))
                                    : params[i]);
    plainRan = plainRan && plain.exec();
    // Both must succeed or both fail. On failure their errors must describe the same.
    QCOMPARE(ran, plainRan);
    if (!ran) {
        QCOMPARE(statement.error()->describe(), toDbError(plain.lastError()).describe());
        return;
    }
    QCOMPARE(statement.rowsAffected(), plain.numRowsAffected());
    QCOMPARE(statement.columnCount(), plain.record().count());
    int rowCount = 0;
    // Steps both queries in step and checks every column of each row. Name, declared type, value
    // type, nullness and value must agree, as must lookup by lower-case name and the text by index
    // and by name.
    for (;;) {
        const bool more = statement.next();
        QCOMPARE(more, plain.next());
        if (!more)
            break;
        ++rowCount;
        const QSqlRecord record = plain.record();
        for (int c = 0; c < record.count(); ++c) {
            const QString name = record.fieldName(c);
            QCOMPARE(statement.columnName(c), name);
            QCOMPARE(statement.columnType(c), record.field(c).metaType());
            const QVariant expected = plain.value(c);
            QCOMPARE(statement.value(c).metaType(), expected.metaType());
            QCOMPARE(statement.value(c).isNull(), expected.isNull());
            QCOMPARE(statement.value(c), expected);
            QCOMPARE(statement.value(name.toLower()), expected);
            QCOMPARE(statement.text(c), conv::toText(expected));
            QCOMPARE(statement.text(name), conv::toText(expected));
        }
    }
    QVERIFY(!statement.next());
    QVERIFY(statement.ok());
    // The no-rows case must really give zero rows.
    if (sql.startsWith(QLatin1String("SELECT DESCRIZIONE")))
        QCOMPARE(rowCount, 0);
}

void TestDatabase::statementsCloseWithTheConnection()
{
    // A statement left reading holds no lock past its connection's reopening, and
    // the connection closes with statements still alive.
    Statement reading = m_db->prepare(QStringLiteral("SELECT COD FROM T_RAMO"));
    QVERIFY(!m_db->exec(QStringLiteral("INSERT INTO T_RAMO (COD, DES) VALUES (?, ?)"),
                        {QStringLiteral("1"), QStringLiteral("uno")}));
    QVERIFY(reading.exec());
    QVERIFY(reading.next());
    // reopen yields an error only on failure, so this asserts that the connection was reopened.
    QVERIFY(!m_db->reopen());
    const bool local = m_db->engine() == Engine::Sqlite; // what a driver's query does then is its own
    // On SQLite, a statement prepared before the reopen cannot run afterwards.
    if (local)
        QVERIFY(!reading.exec());
    Query again = m_db->query(QStringLiteral("SELECT COD FROM T_RAMO"));
    QVERIFY(again.next());
    QCOMPARE(again.text(0), QString("1"));
    // Releases the query before the connection closes, while `reading` is deliberately kept alive
    // past the close.
    again = Query();
    m_db.reset();
    // After the connection is gone, the surviving statement returns no rows.
    if (local)
        QVERIFY(!reading.next());
}

QTEST_GUILESS_MAIN(TestDatabase)
#include "test_database.moc"
