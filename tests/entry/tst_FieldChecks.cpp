/*
 * Data-driven Qt tests for helpers that need no database and no widgets. Each *_data slot builds a
 * table of rows, and its partner slot fetches one row at a time, calls the helper and compares
 * what comes back. The date, fiscal-code, VAT-number, amount and executor checks are single static
 * calls. The type-ahead test instead passes an edit state and a key to TypeAhead::press, together
 * with a lookup callback over a fixed list and a drop-down callback, so the key rules run without
 * any combo box. QTEST_GUILESS_MAIN runs everything without a GUI application.
 */
#include <QtTest>

#include "AmountFormat.h"
#include "DateCheck.h"
#include "ExecutorPrefill.h"
#include "FiscalCodeCheck.h"
#include "TypeAhead.h"
#include "VatNumberCheck.h"

using namespace vespo;

// The pure field checks: dates, fiscal codes, amounts, executor pre-fill and the
// type-ahead key rules of the municipality lists.
class FieldChecksTest : public QObject
{
    Q_OBJECT

  private slots:
    void dateCheck_data();
    void dateCheck();
    void fiscalCode_data();
    void fiscalCode();
    void vatNumber_data();
    void vatNumber();
    void amount_data();
    void amount();
    void executorPrefill_data();
    void executorPrefill();
    void typeAhead_data();
    void typeAhead();
};

// The result column holds DateCheck's result as an int. The rows use 0 for empty input, 1 for text
// that cannot be a date and 2 for a date rewritten as dd/MM/yyyy. Only result 2 comes with a
// non-empty date.
void FieldChecksTest::dateCheck_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("date");

    QTest::newRow("empty") << "" << 0 << "";
    // Text made only of zeros and separators counts as empty, not as invalid.
    QTest::newRow("zero date") << "00:00:00" << 0 << "";
    QTest::newRow("slashes") << "01/02/2020" << 2 << "01/02/2020";
    QTest::newRow("dots") << "01.02.2020" << 2 << "01/02/2020";
    QTest::newRow("dashes") << "01-02-2020" << 2 << "01/02/2020";
    QTest::newRow("eight digits") << "01022020" << 2 << "01/02/2020";
    // Six digits are read as ddmmyy and the century is always 20, so "99" in the next rows becomes
    // 2099, not 1999.
    QTest::newRow("ddmmyy") << "010220" << 2 << "01/02/2020";
    QTest::newRow("two-digit year") << "01/02/20" << 2 << "01/02/2020";
    QTest::newRow("two-digit year 99 is 2099") << "31/12/99" << 2 << "31/12/2099";
    // Blanks and letters are skipped before the digits are grouped, so "x01 02 2020y" leaves the
    // eight digits 01022020.
    QTest::newRow("blanks and letters skipped") << "x01 02 2020y" << 2 << "01/02/2020";
    // Single-digit day and month are not padded, so this text is refused rather than read as
    // 01/02/2020.
    QTest::newRow("short day and month") << "1/2/2020" << 1 << "";
    QTest::newRow("too short") << "12345" << 1 << "";
    QTest::newRow("31 April") << "31/04/2021" << 1 << "";
    // February accepts day 29 in any year, so 29/02/2021 passes even though 2021 is not a leap
    // year, while day 30 is refused. Other months keep their own day limits, as the 31 April row
    // shows.
    QTest::newRow("29 February any year") << "29/02/2021" << 2 << "29/02/2021";
    QTest::newRow("30 February") << "30/02/2020" << 1 << "";
    QTest::newRow("day 0") << "00/01/2020" << 1 << "";
    QTest::newRow("month 13") << "01/13/2020" << 1 << "";
    QTest::newRow("month 0") << "01/00/2020" << 1 << "";
    QTest::newRow("letters") << "ab/cd/ef" << 1 << "";
    // Year-first text is refused, not reordered.
    QTest::newRow("ISO order") << "2020-01-01" << 1 << "";
    QTest::newRow("nine digits") << "010220201" << 1 << "";
    QTest::newRow("three digits") << "1/2/3 " << 1 << "";
    // A year with a blank in it cannot be stored: invalid rather than "01/02/202 ".
    QTest::newRow("seven digits") << "01/02/202" << 1 << "";
    QTest::newRow("five digits") << "01/02/2" << 1 << "";
    QTest::newRow("four digits") << "01/02/" << 1 << "";
    // A year of 0000 is refused even though the digit count is right.
    QTest::newRow("year 0000") << "01/02/0000" << 1 << "";
    QTest::newRow("31 December") << "31/12/2021" << 2 << "31/12/2021";
}

// The enum is compared as an int, and the normalised date is compared alongside it.
void FieldChecksTest::dateCheck()
{
    QFETCH(QString, text);
    QFETCH(int, result);
    QFETCH(QString, date);
    const auto outcome = DateCheck::check(text);
    QCOMPARE(int(outcome.result), result);
    QCOMPARE(outcome.date, date);
}

// A result of 0 means the code is valid. Any other result is a character code, and each row pins
// exactly which character check returns for that failure.
void FieldChecksTest::fiscalCode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("result");

    QTest::newRow("right") << "RSSMRA80A01H501U" << 0;
    QTest::newRow("right, female") << "BNCLRA90D45F205B" << 0;
    QTest::newRow("lower case") << "rssmra85t10a562s" << 0;
    QTest::newRow("wrong check character") << "RSSMRA85T10A562X" << int('S');
    // Letters standing in for digits (omocodia) are accepted in the numeric positions, whether one
    // or three are swapped.
    QTest::newRow("omocodia, one letter") << "RSSMRA80A01H50MM" << 0;
    QTest::newRow("omocodia, three letters") << "RSSMRA80A01HRLMS" << 0;
    // The final character must be computed on the substituted code, so keeping the unsubstituted
    // one fails.
    QTest::newRow("omocodia with the unsubstituted check") << "RSSMRA80A01H50MU" << int('M');
    QTest::newRow("11-digit number") << "01234567890" << int('X');
    QTest::newRow("empty") << "" << int('A');
    // Only the first 16 characters are checked, so trailing text does not make a valid code fail.
    QTest::newRow("longer text cut at 16") << "RSSMRA80A01H501UXYZ" << 0;
}

// The extra check makes sure that no 11-character input, here the numeric row, is ever accepted as
// a fiscal code.
void FieldChecksTest::fiscalCode()
{
    QFETCH(QString, code);
    QFETCH(int, result);
    QCOMPARE(FiscalCodeCheck::check(code), result);
    if (code.size() == 11)
        QVERIFY(FiscalCodeCheck::check(code) != 0);
}

// checkDigit is tested separately from check. The rows show it is worked out from the first ten
// characters, so it is still reported when the full number fails. For example, "04088410010" gives
// 6 while its last digit is 0. A blank is expected when those ten characters are not all digits.
void FieldChecksTest::vatNumber_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("digit");
    // Rows are built from the Result enum itself, so the expected ints follow its definition.
    const auto row = [](const char* name, const char* number, VatNumberCheck::Result result,
                        const char* digit) {
        QTest::newRow(name) << QString::fromLatin1(number) << int(result) << QString::fromLatin1(digit);
    };
    row("right", "00488410010", VatNumberCheck::Result::Valid, "0");
    // This row covers a doubled digit that goes above nine.
    row("right, doubled digits above nine", "01234567897", VatNumberCheck::Result::Valid, "7");
    row("eleven zeros", "00000000000", VatNumberCheck::Result::Valid, "0");
    row("wrong check digit", "00488410011", VatNumberCheck::Result::WrongCheckDigit, "0");
    row("two digits swapped", "04088410010", VatNumberCheck::Result::WrongCheckDigit, "6");
    row("ten digits", "0048841001", VatNumberCheck::Result::NotElevenDigits, "0");
    row("a letter", "0048841001A", VatNumberCheck::Result::NotElevenDigits, "0");
    row("fiscal code of a person", "RSSMRA80A01H501U", VatNumberCheck::Result::NotElevenDigits, " ");
    row("empty", "", VatNumberCheck::Result::NotElevenDigits, " ");
}

void FieldChecksTest::vatNumber()
{
    QFETCH(QString, number);
    QFETCH(int, result);
    QFETCH(QString, digit);
    QCOMPARE(int(VatNumberCheck::check(number)), result);
    QCOMPARE(QString(VatNumberCheck::checkDigit(number)), digit);
}

// reformat reads typed amounts written with dot groups and a decimal comma, and shows them grouped
// by thousands with exactly two decimals. Text it cannot read comes back unchanged.
void FieldChecksTest::amount_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    QTest::newRow("decimal comma") << "1234,5"
                                   << "1.234,50";
    QTest::newRow("grouped") << "1.234.567,5"
                             << "1.234.567,50";
    QTest::newRow("whole") << "1000000"
                           << "1.000.000,00";
    QTest::newRow("small") << "0,5"
                           << "0,50";
    // Extra decimals are rounded to two, so 12,345 gives 12,35. The sign is kept.
    QTest::newRow("negative") << "-12,345"
                              << "-12,35";
    QTest::newRow("plus sign") << "+7"
                               << "7,00";
    QTest::newRow("already formatted") << "1.234,50"
                                       << "1.234,50";
    QTest::newRow("blanks around") << " 12 "
                                   << "12,00";
    QTest::newRow("zero") << "0"
                          << "0,00";
    QTest::newRow("not a number") << "abc"
                                  << "abc";
    // A dot that does not group thousands is not read as a decimal point, so the text is left as
    // typed.
    QTest::newRow("dot as decimal is no amount") << "1234.5"
                                                 << "1234.5";
    QTest::newRow("empty stays empty") << ""
                                       << "";
}

// The second compare checks idempotence: reformatting the shown text must return it unchanged, so
// a field can be reformatted on every edit without drifting.
void FieldChecksTest::amount()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QCOMPARE(AmountFormat::reformat(typed), shown);
    QCOMPARE(AmountFormat::reformat(shown), shown);
}

// The rows show when the subject is copied into the executor. This happens only when the
// executor's fiscal code, name and surname are all empty and the type is exactly "PF". In every
// other case apply returns an empty optional.
void FieldChecksTest::executorPrefill_data()
{
    QTest::addColumn<QString>("cf");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("copied");

    QTest::newRow("empty executor, PF") << ""
                                        << ""
                                        << ""
                                        << "PF" << true;
    QTest::newRow("empty executor, PNF") << ""
                                         << ""
                                         << ""
                                         << "PNF" << false;
    QTest::newRow("surname only") << ""
                                  << ""
                                  << "BIANCHI"
                                  << "PF" << false;
    QTest::newRow("fiscal code only") << "X"
                                      << ""
                                      << ""
                                      << "PF" << false;
    QTest::newRow("type not exact") << ""
                                    << ""
                                    << ""
                                    << "pf" << false;
}

void FieldChecksTest::executorPrefill()
{
    QFETCH(QString, cf);
    QFETCH(QString, name);
    QFETCH(QString, surname);
    QFETCH(QString, type);
    QFETCH(bool, copied);
    // The subject is the same in every row, and when a copy is made the result must equal it field
    // for field.
    const ExecutorPrefill::Person subject{QStringLiteral("RSSMRA80A01H501U"), QStringLiteral("MARIO"),
                                          QStringLiteral("ROSSI")};
    const auto result = ExecutorPrefill::apply({cf, name, surname}, subject, type);
    QCOMPARE(result.has_value(), copied);
    if (copied)
        QCOMPARE(*result, subject);
}

// Each row gives an edit state (text, selection start, selection length) and a key. It then gives
// the expected state afterwards, whether the key is passed on to the control, and whether the
// drop-down opens. A completion leaves the added tail selected so the next letter types over it.
void FieldChecksTest::typeAhead_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<int>("newStart");
    QTest::addColumn<int>("newLength");
    QTest::addColumn<bool>("passOn");
    QTest::addColumn<bool>("dropDown");

    // With an empty field, 'r' finds ROMA. The caret goes after one character and the remaining
    // three are selected.
    QTest::newRow("first letter completes") << "" << 0 << 0 << int('r') << "ROMA" << 1 << 3 << false << true;
    QTest::newRow("typed over selected tail")
        << "ROMA" << 1 << 3 << int('o') << "ROMA" << 2 << 2 << false << true;
    // "RO" plus 'v' searches "ROV", and the first match in list order is ROVERETO. That gives
    // start 3 and length 5.
    QTest::newRow("first entry of several")
        << "RO" << 2 << 0 << int('v') << "ROVERETO" << 3 << 5 << false << true;
    QTest::newRow("apostrophe") << "ACI SANT" << 8 << 0 << int('\'') << "ACI SANT'ANTONIO" << 9 << 7 << false
                                << true;
    // With no match the key is inserted as typed, lower case included, and nothing is selected.
    QTest::newRow("no entry keeps typed text")
        << "ROM" << 3 << 0 << int('x') << "ROMx" << 4 << 0 << false << true;
    // An empty selection at position 0 still appends at the end: "ROm" completes to ROMA with the
    // final A selected.
    QTest::newRow("no selection appends at end")
        << "RO" << 0 << 0 << int('m') << "ROMA" << 3 << 1 << false << true;
    QTest::newRow("backspace drops selected tail")
        << "ROMA" << 2 << 2 << TypeAhead::backspace << "RO" << 2 << 0 << false << false;
    QTest::newRow("backspace drops last character")
        << "ROMX" << 4 << 0 << TypeAhead::backspace << "ROM" << 3 << 0 << false << false;
    QTest::newRow("backspace on empty")
        << "" << 0 << 0 << TypeAhead::backspace << "" << 0 << 0 << false << false;
    QTest::newRow("enter passes on, caret at end")
        << "ROMA" << 1 << 3 << TypeAhead::enter << "ROMA" << 4 << 0 << true << false;
    // A control key only collapses the selection to its start. The text stays the same and the key
    // is not passed on.
    QTest::newRow("control key clears selection")
        << "ROMA" << 1 << 3 << 27 << "ROMA" << 1 << 0 << false << false;
    // A selection running past the end of the text (1 + 5 > 2) leaves the state untouched and
    // passes the key on.
    QTest::newRow("selection beyond the text passes on")
        << "RO" << 1 << 5 << int('a') << "RO" << 1 << 5 << true << false;
}

void FieldChecksTest::typeAhead()
{
    QFETCH(QString, text);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(int, key);
    const QStringList list{QStringLiteral("ACI SANT'ANTONIO"), QStringLiteral("ROMA"),
                           QStringLiteral("ROMANO D'EZZELINO"), QStringLiteral("ROVERETO"),
                           QStringLiteral("ROVIGO")};
    // Returns the first entry in list order that starts with the prefix, ignoring case. The list
    // order therefore decides between ROMA and ROMANO D'EZZELINO.
    const auto find = [&](const QString& prefix) -> std::optional<QString> {
        for (const QString& entry : list)
            if (entry.startsWith(prefix, Qt::CaseInsensitive))
                return entry;
        return std::nullopt;
    };
    bool opened = false;
    const auto outcome = TypeAhead::press({text, selStart, selLength}, key, find, [&] { opened = true; });
    QTEST(outcome.edit.text, "newText");
    QTEST(outcome.edit.selectionStart, "newStart");
    QTEST(outcome.edit.selectionLength, "newLength");
    QTEST(outcome.passOn, "passOn");
    QTEST(outcome.openDropDown, "dropDown");
    // The callback only sets a flag. This compare ties it to the reported outcome, so press must
    // call it when openDropDown is true and never when it is false.
    QCOMPARE(opened, outcome.openDropDown);
}

QTEST_GUILESS_MAIN(FieldChecksTest)
#include "tst_FieldChecks.moc"
