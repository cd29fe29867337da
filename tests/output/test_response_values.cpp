/*
 * Tests ResponseValues, which turns stored values into the text of the response document. rules()
 * first passes the stored QVariant through ResponseValues::text, then picks the function by the
 * rule name: amount, vatNumber, postCode and deadline get the raw QVariant, the others the text.
 * The year handed to the date rules is 2026. Two further tests show that amounts ignore the
 * default QLocale and that the end of a period fails on a month that does not exist.
 */
#include <QtTest>

#include "ResponseValues.h"

using namespace vespo;

// The stored column is a QVariant, so null, text and numbers can all be fed in.
Q_DECLARE_METATYPE(QVariant)

// Every value rule of the response document, one row per case; "year" is today's
// year where a rule depends on it.
class TestResponseValues : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void rules_data();
    void rules();
    void amountIgnoresTheMachineLanguage();
    void periodFailsOnAMonthThatIsNone();
};

void TestResponseValues::rules_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("expected");
    const QVariant null;
    const auto row = [](const char* name, const char* rule, const QVariant& stored, const char* expected) {
        QTest::newRow(name) << QString::fromLatin1(rule) << stored << QString::fromUtf8(expected);
    };
    row("text keeps blanks", "text", QVariant(" a "), " a ");
    row("text of Null", "text", null, "");
    row("date full", "date", QVariant("05/03/2020"), "05032020");
    // Two-digit years against 2026: 85 gives 1985, 19 and 26 give 2019 and 2026, and 27, one past
    // the year, gives 1927.
    row("date two digits last century", "date", QVariant("05/03/85"), "05031985");
    row("date two digits this century", "date", QVariant("05/03/19"), "05032019");
    row("date two digits this year", "date", QVariant("05/03/26"), "05032026");
    row("date two digits next year", "date", QVariant("05/03/27"), "05031927");
    row("date other length unchanged", "date", QVariant("2024"), "2024");
    row("date empty", "date", QVariant(""), "");
    // Empty text, the zero time and the dotted zero form give eight zeros; a real date is turned
    // as the date rule does.
    row("zero date empty", "zero", QVariant(""), "00000000");
    row("zero date time text", "zero", QVariant("00:00:00"), "00000000");
    row("zero date dotted", "zero", QVariant("0.00.00"), "00000000");
    row("zero date real", "zero", QVariant("01/02/2003"), "01022003");
    // MMYYYY periods: the start gives the first of the month and the end the last day, 29 in
    // February 2024 and 28 in February 2023.
    row("period start", "periodI", QVariant("022024"), "01022024");
    row("period end leap year", "periodF", QVariant("022024"), "29022024");
    row("period end common year", "periodF", QVariant("022023"), "28022023");
    row("period end april", "periodF", QVariant("042023"), "30042023");
    row("period end december", "periodF", QVariant("122023"), "31122023");
    // Month 00 gives the input back rather than a failure, unlike month 13 in
    // periodFailsOnAMonthThatIsNone.
    row("period month zero", "periodF", QVariant("002023"), "002023");
    row("period trimmed", "periodI", QVariant(" 032023 "), "01032023");
    // Eight characters are taken as a full date and left as they are.
    row("period full date unchanged", "periodF", QVariant("15022024"), "15022024");
    // With the corrected flag the period text is returned unchanged.
    row("period corrected", "periodCorrected", QVariant("022024"), "022024");
    // Text after the first dash, cut to 16 characters: the 20 letters A to T become A to P, with
    // or without the prefix.
    row("request code after dash", "code", QVariant("12345678901-ABCDEFGHIJKLMNOPQRST"), "ABCDEFGHIJKLMNOP");
    row("request code first dash only", "code", QVariant("1-A-B"), "A-B");
    row("request code without dash", "code", QVariant("ABCDEFGHIJKLMNOPQRST"), "ABCDEFGHIJKLMNOP");
    row("amount two decimals", "amount", QVariant(1234.5), "1234,50");
    // 2.675 is held in binary just below 2.675, yet 2,68 is expected.
    row("amount rounded half up", "amount", QVariant(2.675), "2,68");
    row("amount zero", "amount", QVariant(0.0), "0,00");
    row("amount below one", "amount", QVariant(0.5), "0,50");
    row("amount negative", "amount", QVariant(-3.456), "-3,46");
    row("amount large", "amount", QVariant(123456789.99), "123456789,99");
    // Text with a decimal point is read as a number; null and blank text give empty text.
    row("amount as text", "amount", QVariant("12.5"), "12,50");
    row("amount Null", "amount", null, "");
    row("amount blank text", "amount", QVariant("  "), "");
    // A blank sign becomes +.
    row("sign blank", "sign", QVariant(" "), "+");
    row("sign kept", "sign", QVariant("-"), "-");
    // A null or empty VAT number and a null postal code fill with zeros, 11 and 5 of them, but
    // blanks pass unchanged.
    row("piva Null", "piva", null, "00000000000");
    row("piva empty", "piva", QVariant(""), "00000000000");
    row("piva blanks pass", "piva", QVariant("  "), "  ");
    row("piva kept", "piva", QVariant("01234567890"), "01234567890");
    row("cap Null", "cap", null, "00000");
    row("cap blanks pass", "cap", QVariant(" "), " ");
    row("cap kept", "cap", QVariant("00184"), "00184");
    // A blank branch becomes 000, a null bank branch 00000, an empty country ITA, and an empty or
    // null deadline 0.
    row("ramo blank", "ramo", QVariant(" "), "000");
    row("ramo kept", "ramo", QVariant("600"), "600");
    row("cab blank", "cab", null, "00000");
    row("cab kept", "cab", QVariant("03200"), "03200");
    row("stato blank", "stato", QVariant(""), "ITA");
    row("stato kept", "stato", QVariant("FRA"), "FRA");
    row("deadline empty", "deadline", QVariant(""), "0");
    row("deadline Null", "deadline", null, "0");
    row("deadline kept", "deadline", QVariant("30"), "30");
}

void TestResponseValues::rules()
{
    QFETCH(QString, rule);
    QFETCH(QVariant, stored);
    QFETCH(QString, expected);
    // The year is fixed rather than read from the clock, so the two-digit rows keep their results.
    const int year = 2026;
    const QString text = ResponseValues::text(stored);
    QString actual;
    if (rule == QLatin1String("text"))
        actual = text;
    else if (rule == QLatin1String("date"))
        actual = ResponseValues::date(text, year);
    else if (rule == QLatin1String("zero"))
        actual = ResponseValues::dateOrZeros(text, year);
    else if (rule == QLatin1String("periodI"))
        actual = ResponseValues::period(text, QLatin1Char('I'), false).value_or(QStringLiteral("<failed>"));
    else if (rule == QLatin1String("periodF"))
        actual = ResponseValues::period(text, QLatin1Char('F'), false).value_or(QStringLiteral("<failed>"));
    else if (rule == QLatin1String("periodCorrected"))
        actual = ResponseValues::period(text, QLatin1Char('F'), true).value_or(QStringLiteral("<failed>"));
    else if (rule == QLatin1String("code"))
        actual = ResponseValues::requestCode(text);
    else if (rule == QLatin1String("amount"))
        actual = ResponseValues::amount(stored);
    else if (rule == QLatin1String("sign"))
        actual = ResponseValues::sign(text);
    else if (rule == QLatin1String("piva"))
        actual = ResponseValues::vatNumber(stored);
    else if (rule == QLatin1String("cap"))
        actual = ResponseValues::postCode(stored);
    else if (rule == QLatin1String("ramo"))
        actual = ResponseValues::branch(text);
    else if (rule == QLatin1String("cab"))
        actual = ResponseValues::bankBranch(text);
    else if (rule == QLatin1String("stato"))
        actual = ResponseValues::country(text);
    else if (rule == QLatin1String("deadline"))
        actual = ResponseValues::deadline(stored);
    else
        QFAIL("unknown rule");
    // An unknown rule name fails the row through QFAIL before this comparison.
    QCOMPARE(actual, expected);
}

void TestResponseValues::amountIgnoresTheMachineLanguage()
{
    // The default locale is saved here and set back after the loop.
    const QLocale before;
    for (const auto language : {QLocale::English, QLocale::German, QLocale::Italian}) {
        QLocale::setDefault(QLocale(language));
        // 1234567.891 gives 1234567,89 under English, German and Italian defaults: no group
        // separators and a decimal comma.
        QCOMPARE(ResponseValues::amount(QVariant(1234567.891)), QStringLiteral("1234567,89"));
    }
    QLocale::setDefault(before);
}

void TestResponseValues::periodFailsOnAMonthThatIsNone()
{
    // Month 13 and a month of letters make the end fail with an empty optional.
    QVERIFY(!ResponseValues::period(QStringLiteral("132024"), QLatin1Char('F'), false));
    QVERIFY(!ResponseValues::period(QStringLiteral("xx2024"), QLatin1Char('F'), false));
    // The start never looks at the month.
    QCOMPARE(*ResponseValues::period(QStringLiteral("132024"), QLatin1Char('I'), false),
             QStringLiteral("01132024"));
}

QTEST_GUILESS_MAIN(TestResponseValues)
#include "test_response_values.moc"
