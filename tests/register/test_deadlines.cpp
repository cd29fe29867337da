/*
 * Table-driven checks of ResponseDeadline, where receivedOn picks the day counting starts from and
 * dueDate turns a response term into a due date. dueDate reads the term either as a count of days
 * after receipt or as a fixed date. text and urgency then turn that optional date into the list's
 * cell text and its urgency, and urgencyOfText reads the urgency back from the text alone.
 */
#include <QtTest>

#include "ResponseDeadline.h"

using namespace vespo;

using Urgency = ResponseDeadline::Urgency;

// Due dates from the term as received, and how the list says them.
class TestDeadlines : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void dueDate_data();
    void dueDate();
    void receivedOn_data();
    void receivedOn();
    void cellText_data();
    void cellText();
};

void TestDeadlines::dueDate_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<QDate>("received");
    QTest::addColumn<QDate>("due"); // invalid: none
    const QDate received(2026, 2, 20);
    // Days count from the receipt: 20 February 2026 plus 30 days runs past the 28 days of that
    // February and lands on 22 March; 60 days lands on 21 April.
    QTest::newRow("days") << "30" << received << QDate(2026, 3, 22);
    QTest::newRow("days, blanks") << " 15 " << received << QDate(2026, 3, 7);
    QTest::newRow("days in words") << "30 giorni dalla notifica" << received << QDate(2026, 3, 22);
    QTest::newRow("gg") << "entro 10 gg." << received << QDate(2026, 3, 2);
    QTest::newRow("GIORNI") << "60 GIORNI" << received << QDate(2026, 4, 21);
    // A term that is a date ignores the receipt, whether written dd/MM/yyyy or as eight bare
    // digits, so it still gives a due date when no receipt is known, while a count of days then
    // gives none.
    QTest::newRow("date") << "15/04/2026" << received << QDate(2026, 4, 15);
    QTest::newRow("ddmmyyyy") << "15042026" << received << QDate(2026, 4, 15);
    QTest::newRow("date, no receipt") << "15/04/2026" << QDate() << QDate(2026, 4, 15);
    QTest::newRow("days, no receipt") << "30" << QDate() << QDate();
    // Dates are checked as real calendar days: 31 February yields no due date rather than rolling
    // over into March.
    QTest::newRow("impossible date") << "31/02/2026" << received << QDate();
    QTest::newRow("letters in the year") << "12/05/20ab" << received << QDate();
    QTest::newRow("garbage") << "appena possibile" << received << QDate();
    // A bare number counts as days, but a number buried in other text with no word for days, as
    // here, gives none.
    QTest::newRow("number without days") << "rif. 30/A" << received << QDate();
    QTest::newRow("empty") << "" << received << QDate();
}

void TestDeadlines::dueDate()
{
    QFETCH(QString, term);
    QFETCH(QDate, received);
    QFETCH(QDate, due);
    const auto found = ResponseDeadline::dueDate(term, received);
    QCOMPARE(found.value_or(QDate()), due);
}

void TestDeadlines::receivedOn_data()
{
    QTest::addColumn<QVariant>("receipt");
    QTest::addColumn<QString>("requestDate");
    QTest::addColumn<QDate>("day");
    // A receipt wins when present, whether a QDateTime or the dd/MM/yyyy text the list shows;
    // otherwise the ddMMyyyy request date is used, and with neither the result is an invalid date.
    QTest::newRow("receipt date") << QVariant(QDateTime(QDate(2026, 2, 20), QTime(0, 0))) << "01022026"
                                  << QDate(2026, 2, 20);
    QTest::newRow("as the list shows it")
        << QVariant(QStringLiteral("20/02/2026")) << "01022026" << QDate(2026, 2, 20);
    QTest::newRow("empty receipt: request date") << QVariant() << "01022026" << QDate(2026, 2, 1);
    QTest::newRow("blank receipt text") << QVariant(QString()) << "01022026" << QDate(2026, 2, 1);
    QTest::newRow("neither") << QVariant() << "" << QDate();
}

void TestDeadlines::receivedOn()
{
    QFETCH(QVariant, receipt);
    QFETCH(QString, requestDate);
    QFETCH(QDate, day);
    QCOMPARE(ResponseDeadline::receivedOn(receipt, requestDate), day);
}

void TestDeadlines::cellText_data()
{
    QTest::addColumn<QDate>("due");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("urgency");
    // Against a today of 7 March 2026, 13 and 6 days ahead stay Open, 5 days or fewer down to
    // today are DueSoon, and any past date is Overdue; one day reads giorno and zero days reads
    // oggi.
    QTest::newRow("far") << QDate(2026, 3, 20) << "20/03/2026 - 13 giorni" << int(Urgency::Open);
    QTest::newRow("6 days") << QDate(2026, 3, 13) << "13/03/2026 - 6 giorni" << int(Urgency::Open);
    QTest::newRow("5 days") << QDate(2026, 3, 12) << "12/03/2026 - 5 giorni - IN SCADENZA"
                            << int(Urgency::DueSoon);
    QTest::newRow("tomorrow") << QDate(2026, 3, 8) << "08/03/2026 - 1 giorno - IN SCADENZA"
                              << int(Urgency::DueSoon);
    QTest::newRow("today") << QDate(2026, 3, 7) << "07/03/2026 - oggi - IN SCADENZA" << int(Urgency::DueSoon);
    QTest::newRow("yesterday") << QDate(2026, 3, 6) << "06/03/2026 - SCADUTA da 1 giorno"
                               << int(Urgency::Overdue);
    QTest::newRow("none") << QDate() << "nessuna" << int(Urgency::None);
}

void TestDeadlines::cellText()
{
    QFETCH(QDate, due);
    QFETCH(QString, text);
    QFETCH(int, urgency);
    const QDate today(2026, 3, 7);
    const std::optional<QDate> when = due.isValid() ? std::optional<QDate>(due) : std::nullopt;
    QCOMPARE(ResponseDeadline::text(when, today), text);
    QCOMPARE(int(ResponseDeadline::urgency(when, today)), urgency);
    // urgencyOfText must recover from the wording alone the same urgency the date gave, so text
    // and urgency cannot drift apart.
    QCOMPARE(int(ResponseDeadline::urgencyOfText(text)), urgency);
}

QTEST_GUILESS_MAIN(TestDeadlines)
#include "test_deadlines.moc"
