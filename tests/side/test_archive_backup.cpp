/*
 * Tests the archive backup and restore. ArchiveBackup writes every request table and the settings
 * to a separated-value file, and ArchiveRestore replaces the current data with that file's
 * content. The tests cover round trips, files from earlier versions, lines that do not fit, files
 * that are no backup, text outside the one-byte code page, an insert that fails midway, the
 * command line, and a move between a local database and a server. fill puts varied sample values
 * into every request table, and dump turns them into sorted text that reads the same on every
 * engine, so a round trip is checked by comparing dumps. Each test starts from a fresh home,
 * database and RestoreLog dated TestHome::today().
 */
#include <QtTest>

#include <cmath>

#include "ArchiveBackup.h"
#include "ArchiveRestore.h"
#include "BackupFormat.h"
#include "CliRun.h"
#include "RestoreLog.h"
#include "SchemaBuilder.h"
#include "SettingsStore.h"
#include "TestHome.h"

using namespace vespo;

namespace {

// A one-character string of the format's field separator; oldLine puts it before the table name
// and before each value.
const QString sep(QChar(BackupFormat::separator));

// A value of every kind a column holds, varied by row: Null, the zero date, times,
// amounts with more than two decimals, notes with the separator and line breaks.
QVariant sample(const Column& column, int row)
{
    // Text is the column name's first three letters, the row and "à", so row 1 of CODICE_UNIVOCO
    // is "COD1à". DATA_RISPOSTA alternates Null and a fixed answer text. Memo is empty every third
    // row. Double is row * 1234.567 - 10, so row 1 gives 1224.567, and it is Null when row % 4 ==
    // 3. DateTime cycles through a plain date, a time with seconds, the zero date and Null.
    switch (column.type) {
    case ColumnType::Text: {
        if (column.name == QLatin1String("DATA_RISPOSTA"))
            return row % 2 ? QVariant() : QVariant(QStringLiteral("12/03/2021 (Negativa)"));
        const QString text = column.name.left(3) + QString::number(row) + QStringLiteral("à");
        // right() keeps the last characters, so when the width cuts the text, the row number and
        // the "à" survive.
        return column.width > 0 ? text.right(column.width) : text;
    }
    case ColumnType::Memo:
        return row % 3 == 0 ? QStringLiteral("") : QStringLiteral("nota ¦ %1\r\nseconda riga €").arg(row);
    case ColumnType::Double:
        return row % 4 == 3 ? QVariant() : QVariant(row * 1234.567 - 10);
    case ColumnType::Integer:
        return row + 1;
    case ColumnType::DateTime:
        switch (row % 4) {
        case 0:
            return QDateTime(QDate(2021, 3, 12).addDays(row), QTime(0, 0));
        case 1:
            return QDateTime(QDate(2020, 1, 31), QTime(9, 5, 7));
        case 2: // a receipt date never set reads back as Null, like an empty one
            if (column.name == QLatin1String("INDAGINE_DATARIC"))
                return QVariant();
            // The zero date, which the backup writes as "0.00.00".
            return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
        default:
            return QVariant();
        }
    }
    return QVariant();
}

void fill(Database& db, int rowsPerTable)
{
    for (const QString& name : Schema::requestTables()) {
        const Table& table = Schema::table(name);
        // Values are built in table.columns order, and that order must match the columns this
        // insert expects.
        Statement insert = db.prepareInsert(name);
        for (int row = 0; row < rowsPerTable; ++row) {
            QVariantList values;
            for (const Column& column : table.columns)
                values << sample(column, row);
            // A failing QVERIFY returns from fill only, but QtTest still marks the running test as
            // failed.
            QVERIFY2(insert.exec(values), qPrintable(insert.error().value_or(DbError{}).describe()));
        }
    }
}

// Every column of the request tables as text: amounts to two decimals, dates in
// the backup's form (the same on every engine), Null text as empty text, as the
// format writes both alike.
QStringList dump(Database& db)
{
    QStringList lines;
    for (const QString& name : Schema::requestTables()) {
        const Table& table = Schema::table(name);
        Query q = db.query(QStringLiteral("SELECT ") + table.columnNames().join(QStringLiteral(", ")) +
                           QStringLiteral(" FROM ") + name);
        while (q.next()) {
            QStringList cells{name};
            for (int c = 0; c < table.columns.size(); ++c) {
                const QVariant v = q.value(c);
                const ColumnType type = table.columns[c].type;
                // Null text would be lost among empty strings, but DATA_RISPOSTA keeps a visible
                // "<null>", since its Null must survive a restore.
                if (v.isNull() && type != ColumnType::Text && type != ColumnType::Memo)
                    cells << QStringLiteral("<null>");
                else if (v.isNull() && table.columns[c].name == QLatin1String("DATA_RISPOSTA"))
                    cells << QStringLiteral("<null>");
                else if (type == ColumnType::Double)
                    cells << QString::number(v.toDouble(), 'f', 2);
                else if (type == ColumnType::DateTime)
                    cells << BackupFormat::formatValue(v, type);
                else
                    cells << v.toString();
            }
            lines << cells.join(QLatin1Char('|'));
        }
    }
    // Sorting makes the dump independent of the order rows come back in, which varies by engine
    // and after a restore.
    lines.sort();
    return lines;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A line of the form the earlier versions wrote, in Windows-1252: the values given
// by column name, every other column empty.
QByteArray oldLine(const QString& tableName, const QHash<QString, QString>& values)
{
    const Table& table = Schema::table(tableName);
    QString line = sep + tableName;
    for (const Column& column : table.columns)
        line += sep + values.value(column.name);
    QByteArray bytes;
    BackupFormat::append1252(bytes, line);
    return bytes + "\r\n";
}

} // namespace

// Each test slot gets a fresh home, database and log from init; restore() wraps ArchiveRestore
// with the day's safety path.
class TestArchiveBackup : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void init();
    void cleanup();
    void roundTrip();
    void earlierVersionsLocalFile();
    void refusedLineNeedsConsent();
    void notABackupChangesNothing_data();
    void notABackupChangesNothing();
    void valuesTheCodePageLacks();
    void restoreOfTheSafetyBackup();
    void archiveWithoutRequests();
    void failingInsertKeepsTheOldData();
    void headlessCommands();
    void fromSqliteToServerAndBack();

  private:
    ArchiveRestore::Result restore(const QString& path, bool accept = false);
    QString file(const QString& name) const { return m_home->file(name); }

    std::unique_ptr<test::TestHome> m_home;
    std::unique_ptr<Database> m_db;
    // The restore log is dated by TestHome::today() and lives in the home folder.
    std::unique_ptr<RestoreLog> m_log;
};

void TestArchiveBackup::init()
{
    VESPO_REQUIRE_BACKEND();
    m_home = std::make_unique<test::TestHome>();
    QVERIFY(m_home->install());
    m_db = m_home->open();
    QVERIFY(m_db);
    m_log = std::make_unique<RestoreLog>(m_home->path(), test::TestHome::today());
}

void TestArchiveBackup::cleanup()
{
    m_log.reset();
    m_db.reset();
    m_home.reset();
}

ArchiveRestore::Result TestArchiveBackup::restore(const QString& path, bool accept)
{
    ArchiveRestore::Options options;
    // The safety backup takes the day's name in the home, so a second restore on the same day
    // overwrites it.
    options.safetyPath = file(ArchiveBackup::safetyName(test::TestHome::today()));
    // The list of refused lines is ignored: the answer is fixed per call, so false turns any
    // refused line into Declined.
    options.acceptRefused = [accept](const QList<ArchiveRestore::Refused>&) { return accept; };
    return ArchiveRestore(*m_db, *m_log).run(path, options);
}

void TestArchiveBackup::roundTrip()
{
    fill(*m_db, 6);
    const QStringList before = dump(*m_db);
    const auto first = ArchiveBackup(*m_db).write(file("uno.V2D"));
    QVERIFY(!first.error);
    QVERIFY(!first.unicode);
    // The write reports nine tables, A_DATIGENERALI first; the restore below reports eight, each
    // with the 6 rows filled.
    QCOMPARE(first.rows.size(), 9);
    QCOMPARE(first.rows[0], qMakePair(QStringLiteral("A_DATIGENERALI"), qint64(6)));

    const auto restored = restore(file("uno.V2D"));
    QCOMPARE(restored.outcome, ArchiveRestore::Outcome::Restored);
    QVERIFY(restored.refused.isEmpty());
    QCOMPARE(restored.rows.size(), 8);
    for (const auto& [table, rows] : restored.rows)
        QCOMPARE(rows, qint64(6));
    QCOMPARE(dump(*m_db), before);
    // The safety backup holds the data as it was.
    QCOMPARE(readAll(file(ArchiveBackup::safetyName(test::TestHome::today()))), readAll(file("uno.V2D")));

    QVERIFY(!ArchiveBackup(*m_db).write(file("due.V2D")).error);
    const QByteArray bytes = readAll(file("uno.V2D"));
    // Writing the restored data again gives the same bytes, so nothing changed in the round trip.
    QCOMPARE(readAll(file("due.V2D")), bytes);
    QVERIFY(bytes.startsWith("\xa6"
                             "A_DATIGENERALI\xa6"));
    // Row 1's amount, 1224.567, is written with a comma and two decimals; times lose the hour's
    // leading zero and use dots.
    QVERIFY(bytes.contains("1224,57") && bytes.contains("\x80") && bytes.contains("\r\n"));
    QVERIFY(bytes.contains("\xa6"
                           "0.00.00\xa6") &&
            bytes.contains("31/01/2020 9.05.07"));
    // A restore with nothing refused writes no restore log.
    QVERIFY(!QFile::exists(m_home->file("RIPRISTINO_DB.LOG")));
}

void TestArchiveBackup::earlierVersionsLocalFile()
{
    // The setting is stored before the restore; the file's TAB_EXTRA line for the same key carries
    // "M", yet "S" must remain afterwards.
    QVERIFY(!SettingsStore(*m_db).write(QStringLiteral("CFA"), QStringLiteral("OP1"), QStringLiteral("S")));
    const QString code = QStringLiteral("12345678901-00R4M20060000103");
    // In this line, a "0.00.00" receipt date and a DATA_RESPOSTA of "0" must both read back as
    // Null, and the absent TRANSAZIONE as empty text.
    QByteArray content = oldLine(QStringLiteral("A_DATIGENERALI"), {{"CODICE_UNIVOCO", code},
                                                                    {"INDAGINE_DATARIC", "0.00.00"},
                                                                    {"DATA_RISPOSTA", "0"},
                                                                    {"INDAGINE_SINTESI", "ROSSI MARIO"}});
    content += oldLine(QStringLiteral("A_DATIGENERALI"),
                       {{"CODICE_UNIVOCO", code + "X"}, {"INDAGINE_DATARIC", "05/01/2021 10.30.00"}});
    // Here "," reads as 0 and "1234,567" keeps three decimals. DATA_ESTINZIONE's "0.00.00" stays
    // the zero date, unlike the receipt date above. The absent date and amount read as Null and
    // the absent text as empty.
    content += oldLine(QStringLiteral("B_RAPPORTI"), {{"CODICE_UNIVOCO", code},
                                                      {"NUMERO_RAPPORTO", "C/C 1"},
                                                      {"DATA_ACCENSIONE", "12/03/2021"},
                                                      {"DATA_ESTINZIONE", "0.00.00"},
                                                      {"SI_IMPORTO", ","},
                                                      {"SF_IMPORTO", "1234,567"}});
    content += oldLine(QStringLiteral("TAB_EXTRA"), {{"TIPO", "CFA"}, {"COD", "OP1"}, {"DES", "M"}});
    m_home->writeFile(QStringLiteral("vecchio.V2D"), content);

    const auto result = restore(file("vecchio.V2D"));
    QCOMPARE(result.outcome, ArchiveRestore::Outcome::Restored);
    QCOMPARE(test::rows(*m_db,
                        QStringLiteral("SELECT CODICE_UNIVOCO, INDAGINE_DATARIC, DATA_RISPOSTA, TRANSAZIONE, "
                                       "INDAGINE_SINTESI FROM A_DATIGENERALI WHERE CODICE_UNIVOCO = ?"),
                        {code}),
             QStringList{code + "|<null>|<null>||ROSSI MARIO"});
    Query account =
        m_db->query(QStringLiteral("SELECT DATA_ACCENSIONE, DATA_ESTINZIONE, DATA_VARIAZIONE, "
                                   "SI_IMPORTO, SF_IMPORTO, RAP_IMPORTO, DES_VARIAZIONE FROM B_RAPPORTI"));
    QVERIFY(account.next());
    QCOMPARE(BackupFormat::formatValue(account.value(0), ColumnType::DateTime), QStringLiteral("12/03/2021"));
    QCOMPARE(BackupFormat::formatValue(account.value(1), ColumnType::DateTime), QStringLiteral("0.00.00"));
    QVERIFY(account.value(2).isNull());
    QCOMPARE(account.value(3).toDouble(), 0.0);
    QCOMPARE(account.value(4).toDouble(), 1234.567); // rounded only when written
    QVERIFY(account.value(5).isNull());
    QCOMPARE(account.value(6).toString(), QStringLiteral(""));
    QCOMPARE(SettingsStore(*m_db).read(QStringLiteral("CFA"), QStringLiteral("OP1")), QStringLiteral("S"));
    QCOMPARE(test::rows(*m_db, QStringLiteral("SELECT COUNT(*) FROM A_DATIGENERALI")), QStringList{"2"});
}

void TestArchiveBackup::refusedLineNeedsConsent()
{
    fill(*m_db, 2);
    const QStringList before = dump(*m_db);
    QVERIFY(!ArchiveBackup(*m_db).write(file("buono.V2D")).error);
    QByteArray content = readAll(file("buono.V2D"));
    // A subject line with one value more than the table has columns.
    const qsizetype at = content.indexOf("\r\n\xa6"
                                         "B_SOGGETTI\xa6") +
                         2;
    content.insert(content.indexOf("\r\n", at), "\xa6"
                                                "IN PIU");
    m_home->writeFile(QStringLiteral("errato.V2D"), content);
    // The line number counts from 1: it is the number of CRLFs before the bad line plus one.
    const qint64 badLine = content.left(at).count("\r\n") + 1;

    // When consent is refused, the data must stay as it was and no safety backup may be written,
    // but the error is still logged.
    const auto declined = restore(file("errato.V2D"), false);
    QCOMPARE(declined.outcome, ArchiveRestore::Outcome::Declined);
    QCOMPARE(declined.refused.size(), 1);
    QCOMPARE(declined.refused[0].line, badLine);
    QCOMPARE(declined.refused[0].table, QStringLiteral("B_SOGGETTI"));
    QCOMPARE(dump(*m_db), before);
    QVERIFY(!QFile::exists(file(ArchiveBackup::safetyName(test::TestHome::today()))));
    const QStringList log = QString::fromLatin1(readAll(m_log->path())).split(QStringLiteral("\r\n"));
    // The header is a blank line, a title carrying the log's date, and a blank line.
    QCOMPARE(log.mid(0, 3), (QStringList{" ", "VESPO - RIPRISTINO DATABASE DEL: 07/03/2026", " "}));
    QVERIFY2(log[3].startsWith(QStringLiteral("Errore: B_SOGGETTI anagrafica: ")), qPrintable(log[3]));

    const auto accepted = restore(file("errato.V2D"), true);
    QCOMPARE(accepted.outcome, ArchiveRestore::Outcome::Restored);
    QCOMPARE(accepted.refused.size(), 1);
    // Only one of the two subject rows is restored, since the bad one is skipped; index 3 is where
    // B_SOGGETTI falls in the reported order.
    QCOMPARE(accepted.rows[3], qMakePair(QStringLiteral("B_SOGGETTI"), qint64(1)));
    QCOMPARE(accepted.rows[0], qMakePair(QStringLiteral("A_DATIGENERALI"), qint64(2)));
    // The second error of the run is appended under the same header.
    QCOMPARE(QString::fromLatin1(readAll(m_log->path())).count(QStringLiteral("VESPO - RIPRISTINO")), 1);
    QCOMPARE(QString::fromLatin1(readAll(m_log->path())).count(QStringLiteral("Errore: B_SOGGETTI")), 2);
}

void TestArchiveBackup::notABackupChangesNothing_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArray("hello\r\n");
    // A line in backup form still fails when the file opens with an answer table.
    QTest::newRow("answer table first") << QByteArray("\xa6"
                                                      "B_SOGGETTI\xa6X\r\n");
    QTest::newRow("request file") << QByteArray("<?xml version=\"1.0\"?>\n<RICHIESTA/>\n");
}

void TestArchiveBackup::notABackupChangesNothing()
{
    QFETCH(QByteArray, content);
    fill(*m_db, 1);
    const QStringList before = dump(*m_db);
    m_home->writeFile(QStringLiteral("altro.V2D"), content);
    // Even with consent given, a file that is no backup leaves the data and writes no safety
    // backup.
    QCOMPARE(restore(file("altro.V2D"), true).outcome, ArchiveRestore::Outcome::NotBackup);
    QCOMPARE(dump(*m_db), before);
    QVERIFY(!QFile::exists(file(ArchiveBackup::safetyName(test::TestHome::today()))));
    // A file that does not exist is Unreadable, not NotBackup.
    QCOMPARE(restore(file("manca.V2D"), true).outcome, ArchiveRestore::Outcome::Unreadable);
}

void TestArchiveBackup::valuesTheCodePageLacks()
{
    fill(*m_db, 1);
    // The separator character, CRLF, the euro sign and a control character all fit the one-byte
    // page, so this first file gets no BOM.
    const QString notes = QStringLiteral("a¦b\r\nc€ \u0010 fine");
    // These letters lie outside that page; once stored, the whole file must switch to UTF-8 with a
    // BOM and the unicode flag set.
    const QString reasons = QStringLiteral("Łódź, ł");
    QVERIFY(!m_db->exec(QStringLiteral("UPDATE A_DATIGENERALI SET ANNOTAZIONI = ?"), {notes}));
    QVERIFY(!ArchiveBackup(*m_db).write(file("cp.V2D")).error);
    QVERIFY(!readAll(file("cp.V2D")).startsWith(BackupFormat::utf8Bom));
    QVERIFY(!m_db->exec(QStringLiteral("UPDATE A_DATIGENERALI SET MOTIVAZIONI = ?"), {reasons}));
    const QStringList before = dump(*m_db);
    const auto written = ArchiveBackup(*m_db).write(file("utf8.V2D"));
    QVERIFY(written.unicode);
    const QByteArray bytes = readAll(file("utf8.V2D"));
    QVERIFY(bytes.startsWith(BackupFormat::utf8Bom));
    QVERIFY(QString::fromUtf8(bytes).contains(reasons));

    QCOMPARE(restore(file("utf8.V2D")).outcome, ArchiveRestore::Outcome::Restored);
    QCOMPARE(dump(*m_db), before);
    QCOMPARE(test::rows(*m_db, QStringLiteral("SELECT ANNOTAZIONI, MOTIVAZIONI FROM A_DATIGENERALI")),
             QStringList{notes + "|" + reasons});
    QVERIFY(!ArchiveBackup(*m_db).write(file("utf8bis.V2D")).error);
    // Rewriting after the UTF-8 restore gives the same bytes, so the encoding choice depends only
    // on the data.
    QCOMPARE(readAll(file("utf8bis.V2D")), bytes);
}

// Restoring the safety backup itself: the file is read as it was chosen, while a new
// safety backup takes its name.
void TestArchiveBackup::restoreOfTheSafetyBackup()
{
    fill(*m_db, 3);
    const QStringList before = dump(*m_db);
    const QString safety = file(ArchiveBackup::safetyName(test::TestHome::today()));
    QVERIFY(!ArchiveBackup(*m_db).write(file("uno.V2D")).error);
    // Row 1 holds "COD1à" in CODICE_UNIVOCO of each request table, so one line per table goes,
    // eight in all.
    for (const QString& table : Schema::requestTables())
        QVERIFY(
            !m_db->exec(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE CODICE_UNIVOCO = ?"),
                        {QStringLiteral("COD1à")}));
    const QStringList changed = dump(*m_db);
    QCOMPARE(changed.size(), before.size() - 8);
    // This restore saves the changed data as the day's safety backup.
    QCOMPARE(restore(file("uno.V2D")).outcome, ArchiveRestore::Outcome::Restored);
    // The safety file is read as chosen, before the new safety backup, which holds the restored
    // "before" data, replaces it under the same name.
    QCOMPARE(restore(safety).outcome, ArchiveRestore::Outcome::Restored);
    QCOMPARE(dump(*m_db), changed);
    // The safety file now holds the data from before the deletion, so restoring it once more
    // brings that data back.
    QCOMPARE(restore(safety).outcome, ArchiveRestore::Outcome::Restored);
    QCOMPARE(dump(*m_db), before);
}

void TestArchiveBackup::archiveWithoutRequests()
{
    const auto empty = ArchiveBackup(*m_db).write(file("vuoto.V2D"));
    QVERIFY(!empty.error);
    // An archive with no requests is written as a single marker line.
    QVERIFY(readAll(file("vuoto.V2D"))
                .startsWith("\xa6"
                            "A_DATI_NESSUNA_INDAGINE\r\n"));
    // Restoring that empty backup must empty every request table filled here.
    fill(*m_db, 2);
    const auto restored = restore(file("vuoto.V2D"));
    QCOMPARE(restored.outcome, ArchiveRestore::Outcome::Restored);
    QVERIFY(restored.refused.isEmpty());
    QVERIFY(dump(*m_db).isEmpty());
}

void TestArchiveBackup::failingInsertKeepsTheOldData()
{
    fill(*m_db, 2);
    QVERIFY(!ArchiveBackup(*m_db).write(file("prima.V2D")).error);
    const QString count = QStringLiteral("SELECT COUNT(*) FROM A_DATIGENERALI");
    // The file is sound, but the last table cannot take rows any more: the
    // request rows already stored in the transaction go with it.
    QVERIFY(!m_db->exec(QStringLiteral("ALTER TABLE B_OEXTRA RENAME COLUMN DIVISA TO DIVISA_ALTRA")));
    // Emptying A_SOGGETTI shows the rollback: had any table been replaced, it would now hold rows.
    QVERIFY(!m_db->exec(QStringLiteral("DELETE FROM A_SOGGETTI")));
    ArchiveRestore::Options options;
    const auto result = ArchiveRestore(*m_db, *m_log).run(file("prima.V2D"), options);
    QCOMPARE(result.outcome, ArchiveRestore::Outcome::Failed);
    QVERIFY2(result.error.contains(QStringLiteral("B_OEXTRA")), qPrintable(result.error));
    QCOMPARE(test::rows(*m_db, count), QStringList{"2"});
    QCOMPARE(test::rows(*m_db, QStringLiteral("SELECT COUNT(*) FROM A_SOGGETTI")), QStringList{"0"});
    // The failure still leaves a restore log.
    QVERIFY(QFile::exists(m_log->path()));
}

void TestArchiveBackup::headlessCommands()
{
    fill(*m_db, 3);
    // The database is closed so that the command process can open the same archive.
    m_db.reset();
    const auto backup = test::runCli(m_home->path(), {"backup", file("cli.V2D")});
    QCOMPARE(backup.code, 0);
    // As the start-up of the command left the archive (it refreshes the negative answers).
    m_db = m_home->open();
    const QStringList before = dump(*m_db);
    m_db.reset();
    // The backup command prints a count of rows for each table.
    QVERIFY2(backup.out.startsWith(QStringLiteral("A_DATIGENERALI: 3 righe\n")), qPrintable(backup.out));

    QByteArray content = readAll(file("cli.V2D"));
    // The extra value goes on the first line, the first A_DATIGENERALI row.
    content.insert(content.indexOf("\r\n"), "\xa6"
                                            "IN PIU");
    m_home->writeFile(QStringLiteral("cli_errato.V2D"), content);
    const auto refused = test::runCli(m_home->path(), {"restore", file("cli_errato.V2D")});
    QCOMPARE(refused.code, 1);
    QVERIFY2(refused.out.startsWith(QStringLiteral("riga 1: rifiutata (A_DATIGENERALI")),
             qPrintable(refused.out));

    // With --salta-errori, two of the three rows are restored, but the exit code still reports the
    // refused line.
    const auto skipped = test::runCli(m_home->path(), {"restore", "--salta-errori", file("cli_errato.V2D")});
    QCOMPARE(skipped.code, 1);
    QVERIFY2(skipped.out.contains(QStringLiteral("A_DATIGENERALI: 2 righe ripristinate\n")),
             qPrintable(skipped.out));
    // The command dates its safety backup by the system clock, not by TestHome::today().
    QVERIFY(QFile::exists(file(ArchiveBackup::safetyName(QDate::currentDate()))));

    const auto again = test::runCli(m_home->path(), {"restore", file("cli.V2D")});
    QCOMPARE(again.code, 0);
    QVERIFY2(again.out.contains(QStringLiteral("B_OEXTRA: 3 righe ripristinate\n")), qPrintable(again.out));
    m_db = m_home->open();
    QCOMPARE(dump(*m_db), before);

    // A missing file argument exits with 2; a file that cannot be read exits with 1.
    QCOMPARE(test::runCli(m_home->path(), {"restore"}).code, 2);
    QCOMPARE(test::runCli(m_home->path(), {"restore", file("cli.V2D") + ".manca"}).code, 1);
}

// A backup of the local database restores on the server with the same data, and back.
void TestArchiveBackup::fromSqliteToServerAndBack()
{
    // Without a server backend, the local-to-local move would add nothing to roundTrip.
    if (!test::TestHome::onServer())
        QSKIP("runs on the server variants, against a local database beside them");
    QTemporaryDir dir;
    DbError error;
    auto local = Database::openSqlite(dir.filePath(QStringLiteral("locale.db")), &error);
    QVERIFY2(local, qPrintable(error.describe()));
    QVERIFY(!SchemaBuilder(*local).create());
    fill(*local, 5);
    const QStringList before = dump(*local);
    QVERIFY(!ArchiveBackup(*local).write(dir.filePath(QStringLiteral("locale.V2D"))).error);

    QCOMPARE(restore(dir.filePath(QStringLiteral("locale.V2D"))).outcome, ArchiveRestore::Outcome::Restored);
    QCOMPARE(dump(*m_db), before);
    QVERIFY(!ArchiveBackup(*m_db).write(dir.filePath(QStringLiteral("server.V2D"))).error);
    // The same lines, but for the settings, which belong to each installation.
    const auto requestLines = [&](const QString& name) {
        // Splitting on '\n' leaves each CR in place on both files, so the lines still compare
        // alike.
        QList<QByteArray> lines = readAll(dir.filePath(name)).split('\n');
        lines.removeIf([](const QByteArray& line) {
            return line.startsWith("\xa6"
                                   "TAB_EXTRA\xa6");
        });
        return lines;
    };
    QCOMPARE(requestLines(QStringLiteral("server.V2D")), requestLines(QStringLiteral("locale.V2D")));

    // Clearing the local request tables first means only the server's backup can bring the data
    // back.
    for (const QString& table : Schema::requestTables())
        QVERIFY(!local->exec(QStringLiteral("DELETE FROM ") + table));
    RestoreLog log(dir.path(), test::TestHome::today());
    QCOMPARE(ArchiveRestore(*local, log).run(dir.filePath(QStringLiteral("server.V2D")), {}).outcome,
             ArchiveRestore::Outcome::Restored);
    QCOMPARE(dump(*local), before);
}

QTEST_GUILESS_MAIN(TestArchiveBackup)
#include "test_archive_backup.moc"
