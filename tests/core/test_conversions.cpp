/*
 * Checks the conv helpers that move values between stored form, Italian display text and numbers.
 * The zero date stands for "no date" and reads as empty text. The fast ISO reader and the
 * hand-built ISO writer must agree with the general conversion and with Qt's formatting. Date
 * reordering, zero padding, and Italian number parsing and formatting are also covered, the last
 * checked against QLocale.
 */
#include <QtTest>

#include <QLocale>

#include "Conversions.h"

using namespace vespo;

class TestConversions : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void toText_data();
    void toText();
    void toDateRoundTrip();
    void isoDateText_data();
    void isoDateText();
    void toIsoText_data();
    void toIsoText();
    void nullToEmptyKeepsNullAndEmptyApart();
    void reorderDate_data();
    void reorderDate();
    void zeroPadTrimsCallersText();
    void numbers_data();
    void numbers();
    void formatNumberAsTheItalianLocale();
};

// Dates read as dd/MM/yyyy, with the time added only when it is not midnight. Null, empty text,
// the zero date and the two midnight spellings all give empty text. Doubles use a decimal comma
// without grouping, so 1234.5 gives "1234,5", unlike formatNumber.
void TestConversions::toText_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("date") << QVariant(QDateTime(QDate(2021, 3, 15), QTime(0, 0))) << "15/03/2021";
    QTest::newRow("date and time") << QVariant(QDateTime(QDate(2021, 3, 15), QTime(9, 5, 7)))
                                   << "15/03/2021 09:05:07";
    QTest::newRow("zero date") << QVariant(conv::zeroDate()) << "";
    QTest::newRow("null") << QVariant() << "";
    QTest::newRow("null text") << QVariant(QMetaType::fromType<QString>()) << "";
    QTest::newRow("empty text") << QVariant(QStringLiteral("")) << "";
    QTest::newRow("time spelled 00:00:00") << QVariant(QStringLiteral("00:00:00")) << "";
    QTest::newRow("time spelled 0.00.00") << QVariant(QStringLiteral("0.00.00")) << "";
    QTest::newRow("text") << QVariant(QStringLiteral("D'ANGELO")) << "D'ANGELO";
    QTest::newRow("decimal comma") << QVariant(1234.5) << "1234,5";
    QTest::newRow("integer") << QVariant(42) << "42";
}

void TestConversions::toText()
{
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    QCOMPARE(conv::toText(value), expected);
}

// Empty input gives the zero date, while an impossible day or a word gives an invalid QDateTime.
// Callers can therefore tell "no date" from "bad date".
void TestConversions::toDateRoundTrip()
{
    QCOMPARE(conv::toDate(QStringLiteral("15/03/2021")), QDateTime(QDate(2021, 3, 15), QTime(0, 0)));
    QCOMPARE(conv::toDate(QStringLiteral("2021-03-15 10:20:30")),
             QDateTime(QDate(2021, 3, 15), QTime(10, 20, 30)));
    // Empty text gives the zero date, which reads back as empty text.
    QVERIFY(conv::isZeroDate(conv::toDate(QStringLiteral(""))));
    QVERIFY(conv::isZeroDate(conv::toDate(QVariant())));
    QCOMPARE(conv::toText(conv::toDate(QStringLiteral(""))), QString(""));
    QVERIFY(!conv::toDate(QStringLiteral("31/02/2021")).isValid());
    QVERIFY(!conv::toDate(QStringLiteral("domani")).isValid());
}

// The direct reading of stored ISO dates gives what the general conversion gives,
// and leaves every other form to it.
void TestConversions::isoDateText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("direct");
    QTest::newRow("date") << "2021-03-15" << true;
    QTest::newRow("midnight") << "2021-03-15 00:00:00" << true;
    QTest::newRow("date and time") << "2021-03-15 09:05:07" << true;
    QTest::newRow("zero date") << "1899-12-30 00:00:00" << true;
    QTest::newRow("zero day with a time") << "1899-12-30 10:20:30" << true;
    QTest::newRow("leap day") << "2024-02-29 00:00:00" << true;
    QTest::newRow("no such day") << "2023-02-29 00:00:00" << false;
    QTest::newRow("no such hour") << "2021-03-15 24:00:00" << false;
    QTest::newRow("T separator") << "2021-03-15T09:05:07" << false;
    QTest::newRow("fraction") << "2021-03-15 09:05:07.250" << false;
    QTest::newRow("blanks around") << " 2021-03-15 " << false;
    QTest::newRow("italian") << "15/03/2021" << false;
    QTest::newRow("letters") << "2021-0a-15" << false;
}

// When the fast reader accepts a text, its result must equal toText(toDate(text)). Any text that
// is not exactly yyyy-MM-dd, optionally followed by a space and HH:mm:ss, must give nullopt,
// leaving it to the general path.
void TestConversions::isoDateText()
{
    QFETCH(QString, text);
    QFETCH(bool, direct);
    const auto fast = conv::isoDateText(text);
    QCOMPARE(fast.has_value(), direct);
    if (fast)
        QCOMPARE(*fast, conv::toText(conv::toDate(text)));
}

// The stored form, built by hand, is the one Qt's own formatting gives.
void TestConversions::toIsoText_data()
{
    QTest::addColumn<QDateTime>("value");
    QTest::newRow("date and time") << QDateTime(QDate(2021, 3, 15), QTime(9, 5, 7));
    QTest::newRow("zero date") << QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    QTest::newRow("fixed fields") << QDateTime(QDate(2021, 3, 28), QTime(2, 30), Qt::UTC);
    QTest::newRow("milliseconds dropped") << QDateTime(QDate(2021, 12, 31), QTime(23, 59, 59, 999));
    QTest::newRow("early year") << QDateTime(QDate(999, 1, 2), QTime(0, 0));
    QTest::newRow("invalid") << QDateTime();
}

// Compared with Qt's yyyy-MM-dd HH:mm:ss for every row. That covers the zero date, milliseconds
// left out, a year below 1000 padded to four digits, and an invalid value.
void TestConversions::toIsoText()
{
    QFETCH(QDateTime, value);
    QCOMPARE(conv::toIsoText(value), value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

void TestConversions::nullToEmptyKeepsNullAndEmptyApart()
{
    // A null value becomes a non-null empty string; any other value passes through unchanged.
    const QVariant fromNull = conv::nullToEmpty(QVariant());
    QVERIFY(!fromNull.isNull());
    QCOMPARE(fromNull.toString(), QString(""));
    QCOMPARE(conv::nullToEmpty(QVariant(7)), QVariant(7));
}

// dd/MM/yyyy, with or without a suffix in parentheses, becomes yyyyMMdd. Blanks and null give
// empty text, and a QDateTime value is reordered the same way.
void TestConversions::reorderDate_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << QVariant(QStringLiteral("07/05/2020")) << "20200507";
    QTest::newRow("negative") << QVariant(QStringLiteral("07/05/2020 (Negativa)")) << "20200507";
    QTest::newRow("documents") << QVariant(QStringLiteral("01/02/2021 (Documenti)")) << "20210201";
    QTest::newRow("two blanks") << QVariant(QStringLiteral("  ")) << "";
    QTest::newRow("null") << QVariant() << "";
    QTest::newRow("date value") << QVariant(QDateTime(QDate(2024, 3, 12), QTime(0, 0))) << "20240312";
}

void TestConversions::reorderDate()
{
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    QCOMPARE(conv::reorderDate(value), expected);
}

// zeroPad takes the caller's string by reference and trims it in place: " 7" becomes "7" for the
// caller and "07" as the result. A string already at the width comes back as it is.
void TestConversions::zeroPadTrimsCallersText()
{
    QString text = QStringLiteral(" 7");
    QCOMPARE(conv::zeroPad(text, 2), QString("07"));
    QCOMPARE(text, QString("7"));
    QString full = QStringLiteral("12");
    QCOMPARE(conv::zeroPad(full, 2), QString("12"));
}

// Italian input uses a decimal comma and dots for thousands, so "12.5" is rejected. Accepted
// numbers are formatted with two decimals and grouping, so "1234,5" gives 1234.5 and then
// "1.234,50".
void TestConversions::numbers_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("formatted");
    QTest::newRow("decimal comma") << "1234,5" << true << 1234.5 << "1.234,50";
    QTest::newRow("thousands dot") << "1.234.567,89" << true << 1234567.89 << "1.234.567,89";
    QTest::newRow("whole") << "15" << true << 15.0 << "15,00";
    QTest::newRow("negative") << "-3,1" << true << -3.1 << "-3,10";
    QTest::newRow("decimal point is no Italian number") << "12.5" << false << 0.0 << "";
    QTest::newRow("letters") << "12a" << false << 0.0 << "";
    QTest::newRow("empty") << "" << false << 0.0 << "";
}

void TestConversions::numbers()
{
    QFETCH(QString, typed);
    QFETCH(bool, valid);
    QFETCH(double, value);
    QFETCH(QString, formatted);
    const auto parsed = conv::parseNumber(typed);
    QCOMPARE(parsed.has_value(), valid);
    if (valid) {
        // QCOMPARE compares doubles fuzzily, so a parsed 1234567.89 need not match bit for bit.
        QCOMPARE(*parsed, value);
        QCOMPARE(conv::formatNumber(*parsed, 2), formatted);
    }
}

// Every value is formatted with 0, 2 and 3 decimals and must match QLocale. The list includes
// values exactly halfway between (0.005, 0.125, 2.675, 999.995), negative zero, small negatives
// that round to zero, and 1e15.
void TestConversions::formatNumberAsTheItalianLocale()
{
    // The amounts are grouped by hand; the Italian locale is the reference.
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    const double values[] = {0,    -0.0,    0.004,      -0.004,  0.005,       1,    -1,    12.5,  999.995,
                             1000, -1234.5, 123456.789, 1234567, -98765432.1, 1e15, 0.125, 2.675, -0.5};
    for (const double value : values)
        for (const int decimals : {0, 2, 3})
            QCOMPARE(conv::formatNumber(value, decimals), italian.toString(value, 'f', decimals));
}

QTEST_GUILESS_MAIN(TestConversions)
#include "test_conversions.moc"
