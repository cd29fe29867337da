/*
 * Tests NegativeAnswerRefresh on a single A_DATIGENERALI row in a fresh TestHome database: each
 * data row inserts an answer date, the two existence flags and an outcome, runs the refresh, and
 * reads back DATA_RISPOSTA, DTRIS and DIA_ESITO. A second test checks the count of changed rows
 * and that a second run changes nothing.
 */
#include <QtTest>

#include "NegativeAnswerRefresh.h"
#include "TestHome.h"

using namespace vespo;

// Lets data rows carry null values in QVariant columns.
Q_DECLARE_METATYPE(QVariant)

class TestNegativeRefresh : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void refresh_data();
    void refresh();
    void secondRunChangesNothing();
};

void TestNegativeRefresh::refresh_data()
{
    QTest::addColumn<QVariant>("answer");
    QTest::addColumn<QString>("accounts");
    QTest::addColumn<QString>("offAccount");
    QTest::addColumn<QVariant>("outcome");
    QTest::addColumn<QVariant>("newAnswer");
    QTest::addColumn<QString>("dtris");
    QTest::addColumn<QString>("newOutcome");
    // A default QVariant is null; it stands for a database NULL both when inserting and when
    // expecting.
    const QVariant null;
    // Both flags "0" make the answer negative: " (Negativa)" is appended and DTRIS is the date as
    // yyyyMMdd, 12/03/2024 giving 20240312; a NULL outcome reads back as an empty string.
    QTest::newRow("negative gets its mark") << QVariant("12/03/2024") << "0"
                                            << "0" << null << QVariant("12/03/2024 (Negativa)") << "20240312"
                                            << "";
    // With accounts present the date stays bare, yet DTRIS is still derived from it.
    QTest::newRow("positive keeps its date") << QVariant("12/03/2024") << "1"
                                             << "0" << QVariant("OK") << QVariant("12/03/2024") << "20240312"
                                             << "OK";
    // An existing "(Documenti)" mark is kept, and DTRIS comes from the date part alone.
    QTest::newRow("documents keep their mark")
        << QVariant("01/02/2021 (Documenti)") << "1"
        << "0" << QVariant("") << QVariant("01/02/2021 (Documenti)") << "20210201"
        << "";
    // Every row inserts DTRIS as 'x', so an expected empty DTRIS shows the refresh clears it when
    // there is no date.
    QTest::newRow("unanswered") << null << "0"
                                << "0" << null << null << ""
                                << "";
    // A whitespace-only answer is stored back as NULL.
    QTest::newRow("blank answer becomes Null") << QVariant("   ") << "0"
                                               << "0" << null << null << ""
                                               << "";
}

void TestNegativeRefresh::refresh()
{
    QFETCH(QVariant, answer);
    QFETCH(QString, accounts);
    QFETCH(QString, offAccount);
    QFETCH(QVariant, outcome);
    QFETCH(QVariant, newAnswer);
    QFETCH(QString, dtris);
    QFETCH(QString, newOutcome);
    test::TestHome home;
    QVERIFY(home.install());
    auto db = home.open();
    QVERIFY(!db->exec(
        QStringLiteral("INSERT INTO A_DATIGENERALI (CODICE_UNIVOCO, DATA_RISPOSTA, ESISTONO_RAPPORTI, "
                       "ESISTONO_OEXTRA, DIA_ESITO, DTRIS) VALUES ('R', ?, ?, ?, ?, 'x')"),
        {answer, accounts, offAccount, outcome}));
    QVERIFY(!NegativeAnswerRefresh(*db).run());
    Query q = db->query(QStringLiteral("SELECT DATA_RISPOSTA, DTRIS, DIA_ESITO FROM A_DATIGENERALI"));
    QVERIFY(q.next());
    QCOMPARE(q.isNull(QStringLiteral("DATA_RISPOSTA")), newAnswer.isNull());
    QCOMPARE(q.text(QStringLiteral("DATA_RISPOSTA")), newAnswer.toString());
    QCOMPARE(q.value(QStringLiteral("DTRIS")).toString(), dtris);
    // DIA_ESITO is never left NULL after the refresh.
    QVERIFY(!q.isNull(QStringLiteral("DIA_ESITO")));
    QCOMPARE(q.text(QStringLiteral("DIA_ESITO")), newOutcome);
}

void TestNegativeRefresh::secondRunChangesNothing()
{
    test::TestHome home;
    QVERIFY(home.install());
    auto db = home.open();
    QVERIFY(!db->exec(
        QStringLiteral("INSERT INTO A_DATIGENERALI (CODICE_UNIVOCO, DATA_RISPOSTA, ESISTONO_RAPPORTI, "
                       "ESISTONO_OEXTRA) VALUES ('R', '12/03/2024', '0', '0')")));
    int changed = -1;
    // changed starts at -1 so the check proves run writes the count of rewritten rows.
    QVERIFY(!NegativeAnswerRefresh(*db).run(&changed));
    QCOMPARE(changed, 1);
    // The mark is already present, so nothing changes and the text is not marked twice.
    QVERIFY(!NegativeAnswerRefresh(*db).run(&changed));
    QCOMPARE(changed, 0);
    Query q = db->query(QStringLiteral("SELECT DATA_RISPOSTA FROM A_DATIGENERALI"));
    QVERIFY(q.next());
    QCOMPARE(q.text(QStringLiteral("DATA_RISPOSTA")), QString("12/03/2024 (Negativa)"));
}

QTEST_GUILESS_MAIN(TestNegativeRefresh)
#include "test_negative_refresh.moc"
