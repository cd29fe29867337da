/*
 * Runs RequestListQuery against a database that init fills with 205 requests to answer. It checks
 * the row limits, the summary order that ignores apostrophes and hyphens, the separate count query
 * and the list title. Through EXPLAIN it also checks that the full list is read in index order.
 * init and cleanup give each test function and each data row its own fresh home and database.
 */
#include <QtTest>

#include "RequestListQuery.h"
#include "TestHome.h"

using namespace vespo;

// The request list's query on every engine: the short list keeps the latest
// requests, counts the rest, and orders by summary ignoring apostrophes and hyphens.
class TestRequestList : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void init();
    void cleanup();
    void latestRequestsBySummary_data();
    void latestRequestsBySummary();
    void fullListReadsInIndexOrder();

  private:
    std::unique_ptr<test::TestHome> m_home;
    std::unique_ptr<Database> m_db;
};

void TestRequestList::init()
{
    VESPO_REQUIRE_BACKEND();
    m_home = std::make_unique<test::TestHome>();
    QVERIFY(m_home->install());
    m_db = m_home->open();
    QVERIFY(m_db);
    // Requests loaded over 205 days; the oldest have the summaries that sort first.
    const QStringList names{"DELL'ACQUA", "D'AMICO", "DELLA", "DAMIANI", "DE-LUCA", "DELUCCHI"};
    auto insert = m_db->prepareInsert(QStringLiteral("A_DATIGENERALI"),
                                      {QStringLiteral("CODICE_UNIVOCO"), QStringLiteral("DATA_RICHIESTA"),
                                       QStringLiteral("INDAGINE_SINTESI")});
    for (int i = 0; i < 205; ++i) {
        // i runs from 0 to 204. Rows 0 to 198 get A000 to A198, and the last six, with the newest
        // request dates, get the names, so A005 is the oldest row left when only 200 are kept.
        const QString summary =
            i >= 199 ? names[i - 199] : QStringLiteral("A%1").arg(i, 3, 10, QLatin1Char('0'));
        // Request dates rise one day at a time from 1 January 2022 and are stored as ddMMyyyy
        // text.
        QVERIFY(insert.exec({QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0')),
                             QDate(2022, 1, 1).addDays(i).toString(QStringLiteral("ddMMyyyy")), summary}));
    }
}

void TestRequestList::cleanup()
{
    // The database is closed before the home it was opened from.
    m_db.reset();
    m_home.reset();
}

void TestRequestList::latestRequestsBySummary_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("title");
    // Keeping 200 of 205 drops A000 to A004, and the title then says ultime 200 di 205; the full
    // list starts from A000.
    QTest::newRow("ultime 200") << int(SessionState::shortLimit) << 200 << "A005"
                                << "INDAGINI a cui si deve ancora rispondere -ultime 200 di 205";
    QTest::newRow("all") << int(SessionState::fullLimit) << 205 << "A000"
                         << "INDAGINI a cui si deve ancora rispondere - 205 - ";
}

void TestRequestList::latestRequestsBySummary()
{
    QFETCH(int, limit);
    QFETCH(int, rows);
    QFETCH(QString, first);
    QFETCH(QString, title);
    SessionState state;
    state.rowLimit = limit;
    RequestListQuery::Result result;
    const auto failed = RequestListQuery::run(*m_db, state, &result);
    QVERIFY2(!failed, failed ? qPrintable(failed->describe()) : "");
    const int summary = int(result.titles.indexOf(QStringLiteral("Soggetto Operazione")));
    QStringList summaries;
    for (const QStringList& row : result.rows)
        summaries << row[summary];
    QCOMPARE(summaries.size(), rows);
    QCOMPARE(summaries.first(), first);
    // The names sort after every A entry and compare as if apostrophes and hyphens were gone.
    // DAMICO follows DAMIANI, DELLACQUA follows DELLA, and DELUCA precedes DELUCCHI.
    QCOMPARE(summaries.mid(rows - 6),
             QStringList({"DAMIANI", "D'AMICO", "DELLA", "DELL'ACQUA", "DE-LUCA", "DELUCCHI"}));

    // The count query ignores the row limit, so total is 205 in both rows and feeds the title.
    const auto counting = RequestListQuery::count(m_db->dialect(), state);
    Query q = m_db->query(counting.sql, counting.params);
    QVERIFY(q.next());
    const int total = q.value(0).toInt();
    QCOMPARE(total, 205);
    QCOMPARE(RequestListQuery::title(state, rows, total), title);
}

// The whole list to answer is read through the index of its order, not sorted:
// SQLite's plan has no temporary B-tree; PostgreSQL, told not to sort, still needs no Sort.
void TestRequestList::fullListReadsInIndexOrder()
{
    SessionState state;
    state.rowLimit = SessionState::fullLimit;
    // The statement is checked both without an operator filter and with one, which adds a bound
    // value to it.
    for (const QString& operatorCode : {QString(), QStringLiteral("01234567890")}) {
        state.operatorCode = operatorCode;
        const auto statement = RequestListQuery::build(m_db->dialect(), state);
        QString plan;
        if (m_db->engine() == Engine::Postgres) {
            if (!operatorCode.isEmpty())
                continue; // EXPLAIN takes no bound value through the driver
            // enable_sort off only discourages sorting: with no index giving the order PostgreSQL
            // would still plan a Sort, so the check below stays meaningful. The setting lasts for
            // this connection, which cleanup closes.
            QVERIFY(!m_db->exec(QStringLiteral("SET enable_sort = off")));
            plan = test::rows(*m_db, QStringLiteral("EXPLAIN ") + statement.sql).join(QLatin1Char('\n'));
            QVERIFY2(plan.contains(QLatin1String("Index")), qPrintable(plan));
            QVERIFY2(!plan.contains(QLatin1String("Sort")), qPrintable(plan));
        } else {
            // EXPLAIN QUERY PLAN is given the bound values here, so on SQLite both operator cases
            // are checked.
            plan = test::rows(*m_db, QStringLiteral("EXPLAIN QUERY PLAN ") + statement.sql, statement.params)
                       .join(QLatin1Char('\n'));
            QVERIFY2(plan.contains(QLatin1String("INDEX")), qPrintable(plan));
            QVERIFY2(!plan.contains(QLatin1String("TEMP B-TREE")), qPrintable(plan));
        }
    }
}

QTEST_GUILESS_MAIN(TestRequestList)
#include "test_request_list.moc"
