/*
 * Tests, on every engine, that RequestSearch::stream finds a request by any of its codes, its
 * structure or the subjects received or answered, and lists each hit once with its state. It also
 * tests that RequestListQuery ends the list to answer with a due date worked out against a given
 * day, and that DeadlineCounts agrees with it. init installs a fresh home, opens its database and
 * seeds three requests, one in each state, with their subjects. cleanup then closes the database
 * before it removes the home. deadlineColumn adds six more requests on top of that seed, so the
 * seeded request also appears in its list.
 */
#include <QtTest>

#include "DeadlineCounts.h"
#include "RequestListQuery.h"
#include "RequestSearch.h"
#include "TestHome.h"

using namespace vespo;

// The search across requests and the due dates of the list to answer, on every engine.
class TestRequestSearch : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void init();
    void cleanup();
    void search_data();
    void search();
    void deadlineColumn();

  private:
    void addRequest(const QString& code, const QVariant& answered, const QString& outcome,
                    const QString& term = QString(), const QVariant& received = QVariant());
    void addSubject(const char* table, const QString& code, const QString& cf, const QString& vat,
                    const QString& surname, const QString& company);

    // Holds the installed home; m_db is opened from it, so the database must be released first.
    std::unique_ptr<test::TestHome> m_home;
    std::unique_ptr<Database> m_db;
};

void TestRequestSearch::addRequest(const QString& code, const QVariant& answered, const QString& outcome,
                                   const QString& term, const QVariant& received)
{
    auto insert = m_db->prepareInsert(
        QStringLiteral("A_DATIGENERALI"),
        {QStringLiteral("CODICE_UNIVOCO"), QStringLiteral("CF_OPERATORE_FINANZIARIO"),
         QStringLiteral("PROTOCOLLO_RICHIESTA"), QStringLiteral("CODICE_STRUTTURA_RICHIEDENTE"),
         QStringLiteral("DES_STRUTTURA_RICHIEDENTE"), QStringLiteral("DATA_RICHIESTA"),
         QStringLiteral("INDAGINE_SINTESI"), QStringLiteral("INDAGINE_DATARIC"),
         QStringLiteral("DATA_RISPOSTA"), QStringLiteral("DIA_ESITO"), QStringLiteral("TERMINE_RISPOSTA")});
    // Most columns come from the code, so every field points back to its request:
    // "98765432109-K7-C" gives operator "98765432109", protocol "PROT-C", structure "004C", name
    // "DIREZIONE C" and summary "SINTESI C". The request date is always "01022026".
    QVERIFY(insert.exec({code, code.section(QLatin1Char('-'), 0, 0), QStringLiteral("PROT-") + code.right(1),
                         QStringLiteral("004") + code.right(1), QStringLiteral("DIREZIONE ") + code.right(1),
                         QStringLiteral("01022026"), QStringLiteral("SINTESI ") + code.right(1), received,
                         answered, outcome, term}));
}

void TestRequestSearch::addSubject(const char* table, const QString& code, const QString& cf,
                                   const QString& vat, const QString& surname, const QString& company)
{
    auto insert =
        m_db->prepareInsert(QString::fromLatin1(table),
                            {QStringLiteral("CODICE_UNIVOCO"), QStringLiteral("CF"), QStringLiteral("PIVA"),
                             QStringLiteral("COGNOME"), QStringLiteral("DENOMINAZIONEPNF")});
    // The caller picks the table: A_SOGGETTI for subjects as requested, B_SOGGETTI for subjects as
    // answered.
    QVERIFY(insert.exec({code, cf, vat, surname, company}));
}

void TestRequestSearch::init()
{
    VESPO_REQUIRE_BACKEND();
    m_home = std::make_unique<test::TestHome>();
    QVERIFY(m_home->install());
    m_db = m_home->open();
    QVERIFY(m_db);
    // One request in each state; the subjects as received (A_) and as answered (B_).
    addRequest(QStringLiteral("01234567890-AB12CD-A"), QVariant(), QString());
    addRequest(QStringLiteral("01234567890-XY99-B"), QStringLiteral("10/02/2026"), QString());
    addRequest(QStringLiteral("98765432109-K7-C"), QStringLiteral("11/02/2026"), QStringLiteral("OK"));
    addSubject("A_SOGGETTI", QStringLiteral("01234567890-AB12CD-A"), QStringLiteral("RSSMRA80A01H501U"),
               QString(), QStringLiteral("ROSSI"), QString());
    addSubject("B_SOGGETTI", QStringLiteral("01234567890-AB12CD-A"), QStringLiteral("RSSMRA80A01H501U"),
               QString(), QStringLiteral("ROSSI"), QString());
    addSubject("A_SOGGETTI", QStringLiteral("01234567890-XY99-B"), QString(), QStringLiteral("12345678903"),
               QString(), QStringLiteral("BETA 50% SPA"));
    addSubject("B_SOGGETTI", QStringLiteral("98765432109-K7-C"), QStringLiteral("BNCLGU70B02F205X"),
               QString(), QStringLiteral("BIANCHI"), QStringLiteral("ALFA SRL"));
}

void TestRequestSearch::cleanup()
{
    // The database goes before the home it lives in.
    m_db.reset();
    m_home.reset();
}

void TestRequestSearch::search_data()
{
    QTest::addColumn<QString>("text");
    // Lists are compared in order, so a search hitting two requests must return them as listed.
    QTest::addColumn<QStringList>("found"); // code|state
    const QString a = QStringLiteral("01234567890-AB12CD-A|DA RISPONDERE");
    const QString b = QStringLiteral("01234567890-XY99-B|IN ATTESA DI DIAGNOSTICO");
    const QString c = QStringLiteral("98765432109-K7-C|CHIUSA");
    QTest::newRow("own request code") << "ab12cd" << QStringList{a};
    QTest::newRow("whole request code") << "98765432109-K7-C" << QStringList{c};
    QTest::newRow("protocol") << "prot-b" << QStringList{b};
    QTest::newRow("structure code") << "004C" << QStringList{c};
    QTest::newRow("structure name") << "Direzione A" << QStringList{a};
    QTest::newRow("requested fiscal code, lower case") << "rssmra80a01h501u" << QStringList{a};
    // ROSSI is under request A in both subject tables, yet the request must appear only once.
    QTest::newRow("surname in both tables, listed once") << "Ross" << QStringList{a};
    QTest::newRow("requested VAT number") << "12345678903" << QStringList{b};
    // The '%' must match itself, so "beta 50%" finds "BETA 50% SPA" and nothing else.
    QTest::newRow("requested company, wildcard taken as text") << "beta 50%" << QStringList{b};
    QTest::newRow("answered fiscal code") << "BNCLGU70" << QStringList{c};
    QTest::newRow("answered company") << "alfa" << QStringList{c};
    // A and B share the operator part of their codes; C has a different one.
    QTest::newRow("operator's code: all its requests") << "01234567890" << QStringList{a, b};
    QTest::newRow("no hit") << "ZZZ" << QStringList{};
    // An underscore alone must not act as a one-character wildcard.
    QTest::newRow("a wildcard alone finds nothing") << "_" << QStringList{};
}

void TestRequestSearch::search()
{
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    QStringList titles;
    QStringList rows;
    // The row callback finds its columns through titles, so it relies on the titles callback
    // having run first.
    const auto error = RequestSearch::stream(
        *m_db, text, [&](const QStringList& t) { titles = t; },
        [&](const QStringList& row) {
            rows << row[titles.indexOf(QStringLiteral("Codice"))] + QLatin1Char('|') +
                        row[titles.indexOf(QStringLiteral("Stato"))];
        });
    QVERIFY2(!error, error ? qPrintable(error->describe()) : "");
    // The full column set and its order are part of the contract, not only the two columns read.
    QCOMPARE(titles, QStringList({"Codice", "CSRCF", "CSR", "CSRD", "Stato", "Tipo", "Soggetto Operazione",
                                  "Data Ricezione", "Data Risposta"}));
    QCOMPARE(rows, found);
}

// The list to answer ends with "Scadenza", worked out as of the day given; the
// welcome panel's counts agree with it.
void TestRequestSearch::deadlineColumn()
{
    // Days are counted from the receipt date when set, else from the request date 01/02/2026:
    // 20/02 + 30 = 22/03, 20/02 + 15 = 07/03, and 01/02 + 32 = 05/03, since February 2026 has 28
    // days.
    const QDateTime received(QDate(2026, 2, 20), QTime(0, 0));
    addRequest(QStringLiteral("X-D"), QVariant(), QString(), QStringLiteral("30 giorni dalla notifica"),
               received);                                                                     // 22/03: open
    addRequest(QStringLiteral("X-E"), QVariant(), QString(), QStringLiteral("15"), received); // 07/03: today
    addRequest(QStringLiteral("X-F"), QVariant(), QString(), QStringLiteral("05032026"));     // overdue
    addRequest(QStringLiteral("X-G"), QVariant(), QString(), QStringLiteral("32"));           // from 01/02
    addRequest(QStringLiteral("X-H"), QVariant(), QString(), QStringLiteral("al più presto"));
    addRequest(QStringLiteral("X-I"), QStringLiteral("01/03/2026"), QString(),
               QStringLiteral("1")); // answered
    SessionState state;
    // With the full limit, no request can be cut from the list.
    state.rowLimit = SessionState::fullLimit;
    RequestListQuery::Result result;
    const QDate today(2026, 3, 7);
    const auto error = RequestListQuery::run(*m_db, state, &result, today);
    QVERIFY2(!error, error ? qPrintable(error->describe()) : "");
    QCOMPARE(result.titles.mid(result.titles.size() - 2), QStringList({"Data Ricezione", "Scadenza"}));
    QMap<QString, QString> due;
    // Each row is keyed by its first column (Codice) and its last (Scadenza).
    for (const QStringList& row : result.rows)
        due.insert(row.first(), row.last());
    QCOMPARE(due.value("X-D"), QString("22/03/2026 - 15 giorni"));
    QCOMPARE(due.value("X-E"), QString("07/03/2026 - oggi - IN SCADENZA"));
    QCOMPARE(due.value("X-F"), QString("05/03/2026 - SCADUTA da 2 giorni"));
    QCOMPARE(due.value("X-G"), QString("05/03/2026 - SCADUTA da 2 giorni"));
    QCOMPARE(due.value("X-H"), QString("nessuna"));
    // The seeded request A has no term, so it shows "nessuna".
    QCOMPARE(due.value("01234567890-AB12CD-A"), QString("nessuna"));
    QVERIFY(!due.contains("X-I"));

    DeadlineCounts counts;
    QVERIFY(!DeadlineCounts::count(*m_db, today, &counts));
    // Overdue are X-F and X-G; the one due soon is X-E, due today. X-D, 15 days away, is not
    // counted.
    QCOMPARE(counts.overdue, 2);
    QCOMPARE(counts.dueSoon, 1);
}

QTEST_GUILESS_MAIN(TestRequestSearch)
#include "test_request_search.moc"
