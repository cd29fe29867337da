/*
 * Qt Test cases for the backup text format. They cover BackupFormat's writing and reading of
 * amounts and dates, the escaping that keeps separators and line breaks out of a value, and
 * conversion to and from code page 1252. They also run ArchiveRestore::parse on whole lines. Each
 * *_data slot fills a table of rows, and QtTest feeds them one at a time to the slot of the same
 * name, which reads the columns with QFETCH. Amounts and dates are checked as round trips: the
 * written text must match exactly, and reading it back must give the value again, with amounts
 * kept to two decimals.
 */
#include <QtTest>

#include "ArchiveRestore.h"
#include "BackupFormat.h"
#include "Schema.h"

using namespace vespo;

class TestBackupFormat : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void doubles_data();
    void doubles();
    void doubleTexts_data();
    void doubleTexts();
    void dates_data();
    void dates();
    void dateTexts_data();
    void dateTexts();
    void escapes_data();
    void escapes();
    void codePage();
    void lines_data();
    void lines();
};

void TestBackupFormat::doubles_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("decimals") << 1234.5 << "1234,5";
    // A whole number keeps its comma with nothing after it, and below one the leading zero is
    // dropped: 100.0 gives "100," and 0.25 gives ",25".
    QTest::newRow("whole") << 100.0 << "100,";
    QTest::newRow("below one") << 0.25 << ",25";
    QTest::newRow("zero") << 0.0 << ",";
    QTest::newRow("rounded") << 1234.567 << "1234,57";
    QTest::newRow("negative below one") << -0.25 << "-,25";
    QTest::newRow("negative whole") << -3.0 << "-3,";
    // The sign follows the rounded value: -0.001 rounds to zero and is written as a bare "," with
    // no minus.
    QTest::newRow("rounds to zero") << -0.001 << ",";
    QTest::newRow("large") << 12345678901.23 << "12345678901,23";
}

// Written as the earlier versions wrote them, read back to two decimals.
void TestBackupFormat::doubles()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(BackupFormat::formatDouble(value), text);
    const auto back = BackupFormat::parseDouble(text);
    QVERIFY(back);
    // The expected value is the input rounded to two decimals: 1234.567 * 100 = 123456.7, which
    // rounds to 123457 and divided by 100 gives 1234.57. Adding 0.0 turns the -0.0 that rounding
    // -0.001 gives into +0.0.
    QCOMPARE(*back, std::round(value * 100) / 100 + 0.0);
}

void TestBackupFormat::doubleTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("value");
    // Reading also accepts dots between thousands, a number with no comma and blanks around it;
    // stray letters, a second comma or a sign with no digits are refused.
    QTest::newRow("thousands dots") << "1.234,5" << true << 1234.5;
    QTest::newRow("integer") << "7" << true << 7.0;
    QTest::newRow("blanks around") << " ,5 " << true << 0.5;
    QTest::newRow("letters") << "12a" << false << 0.0;
    QTest::newRow("two commas") << "1,2,3" << false << 0.0;
    QTest::newRow("sign alone") << "-" << false << 0.0;
}

void TestBackupFormat::doubleTexts()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, value);
    const auto parsed = BackupFormat::parseDouble(text);
    QCOMPARE(bool(parsed), valid);
    if (valid)
        QCOMPARE(*parsed, value);
}

void TestBackupFormat::dates_data()
{
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("day") << QDateTime(QDate(2021, 3, 12), QTime(0, 0)) << "12/03/2021";
    // The hour is written without padding, while minutes and seconds take two digits each, all
    // joined by dots; on ordinary days a midnight time is left out.
    QTest::newRow("day and time") << QDateTime(QDate(2021, 3, 12), QTime(9, 5, 7)) << "12/03/2021 9.05.07";
    QTest::newRow("afternoon") << QDateTime(QDate(2021, 3, 12), QTime(17, 30, 0)) << "12/03/2021 17.30.00";
    // On this day only the time is written, even at midnight, and text holding only a time reads
    // back to this day, as the round trip below requires.
    QTest::newRow("zero date") << QDateTime(QDate(1899, 12, 30), QTime(0, 0)) << "0.00.00";
    QTest::newRow("time alone") << QDateTime(QDate(1899, 12, 30), QTime(10, 0)) << "10.00.00";
    // A local time that some zones skip at the clock change must still survive as text.
    QTest::newRow("summer-time change")
        << QDateTime(QDate(2021, 3, 28), QTime(2, 30)) << "28/03/2021 2.30.00";
}

void TestBackupFormat::dates()
{
    QFETCH(QDateTime, value);
    QFETCH(QString, text);
    QCOMPARE(BackupFormat::formatDate(value), text);
    const QDateTime back = BackupFormat::parseDate(text);
    // Date and time are compared apart rather than as a QDateTime, so the zone of the parsed value
    // plays no part.
    QCOMPARE(back.date(), value.date());
    QCOMPARE(back.time(), value.time());
    // SQLite keeps dates as ISO text: they are written the same way.
    const QString iso = value.date().toString(QStringLiteral("yyyy-MM-dd ")) +
                        value.time().toString(QStringLiteral("HH:mm:ss"));
    // formatValue on a DateTime column takes the ISO text, such as "2021-03-12 09:05:07", and must
    // give the same text as formatDate.
    QCOMPARE(BackupFormat::formatValue(iso, ColumnType::DateTime), text);
}

void TestBackupFormat::dateTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("value"); // invalid: refused
    // Colons in the time, missing seconds and a one-digit day or month are accepted; an impossible
    // day, a two-digit year, a word or an hour past 23 gives an invalid QDateTime.
    QTest::newRow("colons") << "12/03/2021 09:05:07" << QDateTime(QDate(2021, 3, 12), QTime(9, 5, 7));
    QTest::newRow("no seconds") << "12/03/2021 9.05" << QDateTime(QDate(2021, 3, 12), QTime(9, 5));
    QTest::newRow("short day and month") << "1/3/2021" << QDateTime(QDate(2021, 3, 1), QTime(0, 0));
    QTest::newRow("no such day") << "31/02/2021" << QDateTime();
    QTest::newRow("two-digit year") << "12/03/21" << QDateTime();
    QTest::newRow("text") << "ieri" << QDateTime();
    QTest::newRow("bad time") << "12/03/2021 25.00.00" << QDateTime();
}

void TestBackupFormat::dateTexts()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, value);
    const QDateTime parsed = BackupFormat::parseDate(text);
    QCOMPARE(parsed.isValid(), value.isValid());
    if (value.isValid()) {
        QCOMPARE(parsed.date(), value.date());
        QCOMPARE(parsed.time(), value.time());
    }
}

void TestBackupFormat::escapes_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << "VIA ROMA 1";
    QTest::newRow("separator") << QStringLiteral("a¦b");
    QTest::newRow("line breaks") << QStringLiteral("prima\r\nseconda\nterza\r");
    QTest::newRow("escape character") << QStringLiteral("x\u0010by");
    QTest::newRow("everything") << QStringLiteral("¦\r\n\u0010¦€");
}

// Escaped values hold no separator and no line break, and come back exactly.
void TestBackupFormat::escapes()
{
    QFETCH(QString, value);
    const QString e = BackupFormat::escaped(value);
    QVERIFY(!e.contains(QChar(BackupFormat::separator)));
    QVERIFY(!e.contains(u'\r') && !e.contains(u'\n'));
    QCOMPARE(BackupFormat::unescaped(e), value);
}

void TestBackupFormat::codePage()
{
    QByteArray bytes;
    QVERIFY(BackupFormat::append1252(bytes, QStringLiteral("¦€àé")));
    QCOMPARE(bytes, QByteArray("\xa6\x80\xe0\xe9"));
    QCOMPARE(BackupFormat::decode1252(bytes), QStringLiteral("¦€àé"));
    // A character with no place in the code page makes append1252 return false.
    QVERIFY(!BackupFormat::append1252(bytes, QStringLiteral("ł")));
    QCOMPARE(bytes.size(), 4); // nothing of the refused text is left
    // An escape the earlier versions never wrote stays as it is.
    QCOMPARE(BackupFormat::unescaped(QStringLiteral("a\u0010zb")), QStringLiteral("a\u0010zb"));
}

void TestBackupFormat::lines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("error"); // a part of the reason; empty for a line that restores
    QTest::addColumn<bool>("skip");
    // A string of one separator character; every restorable line begins with it, then carries the
    // table name and then the values.
    const QString s(QChar(BackupFormat::separator));
    // After the table name come seven values, so "1,5" is value 6, read back below as 1.5, and
    // value 7 is absent.
    QTest::newRow("row") << s + "A_OPERAZIONI" + s + "X" + s + "1" + s + "" + s + "" + s + "EUR" + s + "+" +
                                s + "1,5"
                         << "" << false;
    // Settings lines, blank lines and the empty-archive line are marked to skip without an error,
    // whatever their number of values.
    QTest::newRow("settings") << s + "TAB_EXTRA" + s + "CFA" + s + "OP1" + s + "S"
                              << "" << true;
    QTest::newRow("empty archive") << BackupFormat::emptyArchiveLine() << "" << true;
    QTest::newRow("blank") << "  "
                           << "" << true;
    QTest::newRow("too many values") << s + "TAB_EXTRA" + s + "A" + s + "B" + s + "C" + s + "D"
                                     << "" << true; // settings are not read
    QTest::newRow("too many values of a request table")
        << s + "B_OEXTRA" + QString(16, QChar(BackupFormat::separator)) << "16 valori" << false;
    QTest::newRow("unknown table") << s + "T_COMUNI" + s + "ROMA"
                                   << "tabella sconosciuta" << false;
    QTest::newRow("no separator first") << "continua la nota"
                                        << "separatore" << false;
    // "dieci" stands where "1,5" stood in the first row, so the error names that column.
    QTest::newRow("bad amount") << s + "A_OPERAZIONI" + s + "X" + s + s + s + s + s + s + "dieci"
                                << "IMPORTO" << false;
    // Here the date is value 7 of a subjects line, and the day it names does not exist.
    QTest::newRow("bad date") << s + "B_SOGGETTI" + s + "X" + s + s + s + s + s + s + s + "32/01/2020"
                              << "DATA_NASCITA" << false;
}

void TestBackupFormat::lines()
{
    QFETCH(QString, line);
    QFETCH(QString, error);
    QFETCH(bool, skip);
    const auto parsed = ArchiveRestore::parse(line);
    if (error.isEmpty())
        QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
    else
        QVERIFY2(parsed.error.contains(error), qPrintable(parsed.error));
    QCOMPARE(parsed.skip, skip);
    if (!skip && error.isEmpty()) {
        // Only the first row reaches here: a parsed line holds one value per table column, and the
        // columns past the line's own values are filled in.
        QCOMPARE(parsed.values.size(), parsed.table->columns.size());
        QCOMPARE(parsed.values[6].toDouble(), 1.5);
        QVERIFY(parsed.values[7].isNull()); // columns beyond the line's values stay Null
    }
}

QTEST_GUILESS_MAIN(TestBackupFormat)
#include "test_backup_format.moc"
