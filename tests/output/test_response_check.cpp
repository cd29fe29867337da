/*
 * Tests ResponseCheck, the check run on a request's data before its response is written. init
 * builds a new home database holding one request with a person subject and a company subject,
 * account CC1 with start and end balances, a link on that account, one on-account transaction and
 * one off-account transaction, with codes X1, X2 and X3 present in their code tables. The
 * data-driven test applies one SQL statement to that data and expects exactly one problem of a
 * given kind, severity and place text. The short-form test shows that the Short form passes over a
 * B_RAPPORTI change the Positive form reports, yet still reports a bad birth date written to
 * A_SOGGETTI.
 */
#include <QtTest>

#include "ResponseCheck.h"
#include "ResponseRequests.h"
#include "TestHome.h"

using namespace vespo;
namespace r = vespo::test::responses;

// The params column of the data-driven test is a QVariantList of bound values, empty for
// statements without placeholders.
Q_DECLARE_METATYPE(QVariantList)

// The check of a response before it is written: a clean answer gives nothing, and
// each kind of problem, brought in one at a time, is found once, with its place.
class TestResponseCheck : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    // QtTest calls init before each test function, so each test starts from a new home and the
    // same inserted data.
    void init();
    void cleanAnswerHasNoProblem();
    void oneProblemOfEachKind_data();
    void oneProblemOfEachKind();
    void shortFormChecksOnlyTheRequest();

  private:
    // Builds a new ResponseCheck on every call, so it sees the changes a test has just made; the
    // date and the flag passed to it are fixed, and the form defaults to Positive.
    ResponseCheck::Result check(ResponseWriter::Form form = ResponseWriter::Form::Positive) const
    {
        return ResponseCheck(*m_db, QDate(2026, 3, 7), false).check(code, form);
    }

    // Request code written into the request and its B_ rows; oneProblemOfEachKind expects it back
    // as the problem's request.
    const QString code = QStringLiteral("01234567890-CHECK-0001");
    // Fiscal code of the PF subject, who holds CC1, executes its transaction and holds the link;
    // the expected place texts start with it.
    const QString person = QStringLiteral("RSSMRA80A01H501U");
    // Used as both CF and PIVA of the PNF subject and as PIVA_SC of the link; the clean test shows
    // it passes the VAT check, and two rows below spoil it by changing its last digit or by
    // dropping a digit.
    const QString company = QStringLiteral("00488410010");
    std::unique_ptr<test::TestHome> m_home;
    std::unique_ptr<Database> m_db;
};

void TestResponseCheck::init()
{
    VESPO_REQUIRE_BACKEND();
    m_home = std::make_unique<test::TestHome>();
    QVERIFY(m_home->install());
    m_db = m_home->open();
    QVERIFY(m_db);
    // A null QVariant is stored as SQL NULL: CC1 has no closing date and the off-account
    // transaction has no registration date, and the clean check reports neither.
    const QVariant null;
    const auto insert = [&](const char* table, const QVariantMap& values) {
        return r::insert(*m_db, QString::fromLatin1(table), values);
    };
    // The investigation runs through February 2024 (stored as 022024).
    QVERIFY(r::addRequest(*m_db, code, QStringLiteral("1"), QStringLiteral("01/03/2026")));
    // Code tables with one entry each, matched by TIPO_RAPPORTO, TIPO_COLLEGAMENTO and
    // CODICE_INDAGINE below; the rows that set Y1, Y2 or Y3 make those lookups fail, and deleting
    // T_OPE empties one of the tables.
    QVERIFY(insert("T_TRAP", {{"COD", "X1"}, {"DES", "CONTO DI PROVA"}}));
    QVERIFY(insert("T_TCOL", {{"COD", "X2"}, {"DES", "DELEGATO DI PROVA"}}));
    QVERIFY(insert("T_OPE", {{"COD", "X3"}, {"DES", "BONIFICO DI PROVA"}}));
    const auto subject = [&](const char* type, const QString& cf, const QString& piva) {
        return insert("B_SOGGETTI", {{"CODICE_UNIVOCO", code},
                                     {"TIPO", type},
                                     {"CF", cf},
                                     {"PIVA", piva},
                                     {"COGNOME", "ROSSI"},
                                     {"DATA_NASCITA", QDate(1980, 1, 1)}});
    };
    QVERIFY(subject("PF", person, QString()));
    QVERIFY(subject("PNF", company, company));
    // Opened 10 May 2015 and not closed; both balance dates, 1 and 29 February 2024, fall inside
    // the period, and the opened-after-closing row later sets a closing date of 31 December 2014,
    // before the opening.
    QVERIFY(insert("B_RAPPORTI", {{"CODICE_UNIVOCO", code},
                                  {"CF", person},
                                  {"PIVA", ""},
                                  {"NUMERO_RAPPORTO", "CC1"},
                                  {"TIPO_RAPPORTO", "X1"},
                                  {"DATA_ACCENSIONE", QDate(2015, 5, 10)},
                                  {"DATA_ESTINZIONE", null},
                                  {"SI_DATA_CONTABILE", QDate(2024, 2, 1)},
                                  {"SI_IMPORTO", 10.0},
                                  {"SF_DATA_CONTABILE", QDate(2024, 2, 29)},
                                  {"SF_IMPORTO", 20.0}}));
    // Transaction on CC1 dated 11 February 2024, inside the period; PROG_OPE 1 becomes "operazione
    // n. 1" in the place text, and moving its date to 31 January puts it one day before the
    // period.
    auto onAccount = r::movement(code, person, QString(), 9, QDate(2024, 2, 11), 10.0, QStringLiteral("+"));
    onAccount.insert(QStringLiteral("NUMERO_RAPPORTO"), QStringLiteral("CC1"));
    onAccount.insert(QStringLiteral("PROG_OPE"), 1);
    onAccount.insert(QStringLiteral("CODICE_INDAGINE"), QStringLiteral("X3"));
    onAccount.insert(QStringLiteral("CF_ESECUTORE"), person);
    QVERIFY(r::insert(*m_db, QStringLiteral("B_OPERAZIONI"), onAccount));
    QVERIFY(insert("B_COLLEGAMENTI", {{"CODICE_UNIVOCO", code},
                                      {"CF", person},
                                      {"PIVA", ""},
                                      {"NUMERO_RAPPORTO", "CC1"},
                                      {"PROG_COL", 1},
                                      {"TIPO_COLLEGAMENTO", "X2"},
                                      {"DATA_INIZIO", QDate(2020, 1, 1)},
                                      {"TIPOPF", "PF"},
                                      {"CF_SC", "BNCLRA90D45F205B"},
                                      {"PIVA_SC", company}}));
    // Off-account transaction of the company with a NULL date; PROG_OPX 1 appears as "operazione
    // n. extraconto 1", and its place text names no account.
    auto offAccount = r::movement(code, company, company, 4, null, 5.0, QStringLiteral("-"));
    offAccount.insert(QStringLiteral("PROG_OPX"), 1);
    offAccount.insert(QStringLiteral("CODICE_INDAGINE"), QStringLiteral("X3"));
    QVERIFY(r::insert(*m_db, QStringLiteral("B_OEXTRA"), offAccount));
}

void TestResponseCheck::cleanAnswerHasNoProblem()
{
    const auto result = check();
    QVERIFY(!result.error);
    // Problems are turned into their printed lines so that a failing comparison shows which
    // problems were found, not just how many.
    QStringList lines;
    for (const auto& p : result.problems)
        lines << ResponseCheck::line(p);
    QCOMPARE(lines, QStringList());
    QVERIFY(result.clean());
}

// One row per problem: the SQL that introduces it, its bound values, the expected kind as an int,
// whether it counts as an error, and the expected place text.
void TestResponseCheck::oneProblemOfEachKind_data()
{
    using K = ResponseProblem::Kind;
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("params");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("error");
    QTest::addColumn<QString>("where");
    const auto row = [](const char* name, const char* sql, const QVariantList& params, K kind, bool error,
                        const char* where) {
        QTest::newRow(name) << QString::fromLatin1(sql) << params << int(kind) << error
                            << QString::fromLatin1(where);
    };
    row("date as received not on the calendar", "UPDATE A_DATIGENERALI SET DATA_RICHIESTA=?", {"31022026"},
        K::Date, false, "dati della richiesta");
    row("fiscal code check character", "UPDATE B_OPERAZIONI SET CF_ESECUTORE=?", {"RSSMRA80A01H501X"},
        K::FiscalCode, true, "soggetto RSSMRA80A01H501U, rapporto CC1, operazione n. 1");
    row("VAT number check digit", "UPDATE B_COLLEGAMENTI SET PIVA_SC=?", {"00488410011"}, K::VatNumber, true,
        "soggetto RSSMRA80A01H501U, rapporto CC1");
    row("VAT number not of 11 digits", "UPDATE B_COLLEGAMENTI SET PIVA_SC=?", {"0048841001"}, K::VatNumber,
        true, "soggetto RSSMRA80A01H501U, rapporto CC1");
    row("balance amount missing", "UPDATE B_RAPPORTI SET SF_IMPORTO=NULL", {}, K::MissingAmount, true,
        "soggetto RSSMRA80A01H501U, rapporto CC1");
    row("transaction amount missing", "UPDATE B_OEXTRA SET IMPORTO=NULL", {}, K::MissingAmount, true,
        "soggetto 00488410010, operazione n. extraconto 1");
    row("account type not in its table", "UPDATE B_RAPPORTI SET TIPO_RAPPORTO=?", {"Y1"}, K::UnknownCode,
        true, "soggetto RSSMRA80A01H501U, rapporto CC1");
    row("link type not in its table", "UPDATE B_COLLEGAMENTI SET TIPO_COLLEGAMENTO=?", {"Y2"}, K::UnknownCode,
        true, "soggetto RSSMRA80A01H501U, rapporto CC1");
    row("transaction type not in its table", "UPDATE B_OPERAZIONI SET CODICE_INDAGINE=?", {"Y3"},
        K::UnknownCode, true, "soggetto RSSMRA80A01H501U, rapporto CC1, operazione n. 1");
    // With T_OPE empty, the transaction's X3 code has no entry to be found in, yet the test
    // expects this single EmptyCodeTable warning and no UnknownCode problem beside it.
    row("empty code table", "DELETE FROM T_OPE", {}, K::EmptyCodeTable, false, "dati della richiesta");
    row("opened after closing", "UPDATE B_RAPPORTI SET DATA_ESTINZIONE=?", {QDate(2014, 12, 31)},
        K::OpenedAfterClosing, true, "soggetto RSSMRA80A01H501U, rapporto CC1");
    // 31 January 2024 is the day before the first day of February 2024, so the transaction falls
    // just outside the period; this kind is a warning, not an error.
    row("transaction before the period", "UPDATE B_OPERAZIONI SET DATA_REGISTRAZIONE=?", {QDate(2024, 1, 31)},
        K::OutsidePeriod, false, "soggetto RSSMRA80A01H501U, rapporto CC1, operazione n. 1");
    // 1 March 2024 is the day after the period ends; the place text shows that off-account
    // transactions are reported under the subject with no account.
    row("off-account transaction after the period", "UPDATE B_OEXTRA SET DATA_REGISTRAZIONE=?",
        {QDate(2024, 3, 1)}, K::OutsidePeriod, false, "soggetto 00488410010, operazione n. extraconto 1");
}

void TestResponseCheck::oneProblemOfEachKind()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, params);
    QFETCH(int, kind);
    QFETCH(bool, error);
    QFETCH(QString, where);
    // exec returns an empty value on success; on failure its describe() text becomes the test
    // message.
    const auto failure = m_db->exec(sql, params);
    QVERIFY2(!failure, failure ? qPrintable(failure->describe()) : "");

    const auto result = check();
    QVERIFY(!result.error);
    // Exactly one problem: the change must not spill into a second report, and the kind, severity
    // and place are then read from that one.
    QCOMPARE(result.problems.size(), 1);
    const ResponseProblem& p = result.problems.first();
    QCOMPARE(int(p.kind), kind);
    QCOMPARE(p.isError(), error);
    // errors() counts the problems that are errors, so with a single problem it is 1 or 0.
    QCOMPARE(result.errors(), error ? 1 : 0);
    QCOMPARE(p.request, code);
    QCOMPARE(p.where(), where);
    QVERIFY(!p.message.isEmpty());
}

void TestResponseCheck::shortFormChecksOnlyTheRequest()
{
    // Y1 is the change the "account type not in its table" row reports, but the Short form gives
    // no problem for it.
    QVERIFY(!m_db->exec(QStringLiteral("UPDATE B_RAPPORTI SET TIPO_RAPPORTO=?"), {QStringLiteral("Y1")}));
    QVERIFY(check(ResponseWriter::Form::Short).clean());
    // Set in A_SOGGETTI, not in the B_ tables seeded by init; the one problem found names the
    // person as subject and is a warning.
    QVERIFY(
        !m_db->exec(QStringLiteral("UPDATE A_SOGGETTI SET DATA_NASCITA=?"), {QStringLiteral("30022000")}));
    const auto result = check(ResponseWriter::Form::Short);
    QCOMPARE(result.problems.size(), 1);
    QCOMPARE(result.problems.first().subject, person);
    QVERIFY(!result.problems.first().isError());
}

QTEST_GUILESS_MAIN(TestResponseCheck)
#include "test_response_check.moc"
