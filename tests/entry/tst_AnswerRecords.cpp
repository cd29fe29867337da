/*
 * Tests the repositories for answer records (subjects, accounts, account transactions, links and
 * off-account transactions) against a real database installed at the current schema stage. Helpers
 * build a record with every column filled, or a blank one, through the record's forEachColumn.
 * They give it a fixed key and read it back through the repository's load overload that fits its
 * type. Before each test, init empties every request table and inserts the one request row that
 * all saves need. The tests cover column order, upsert round trips, list filtering and order,
 * progressive numbering, the scope of deletion, and two connections upserting the same subjects at
 * once.
 */
#include <thread>

#include <QSemaphore>
#include <QtTest>

#include "AccountLinkRepository.h"
#include "AccountRepository.h"
#include "AccountTransactionRepository.h"
#include "AnswerSubjectRepository.h"
#include "Conversions.h"
#include "OffAccountTransactionRepository.h"
#include "RecordValues.h"
#include "TestHome.h"

using namespace vespo;

namespace {

// The request every test writes under; init inserts it into A_DATIGENERALI before each test, and
// an add under any request not stored there reports RequestMissing.
const QString request = QStringLiteral("01234567890-ABCDEFGHIJKLMNOP");
// personA has an empty VAT number and companyB has both codes, so the two subjects of the one
// request differ in every key part but the request.
const SubjectKey personA{request, QStringLiteral("RSSMRA80A01H501U"), QString()};
const SubjectKey companyB{request, QStringLiteral("BNCLRA75C41F205X"), QStringLiteral("01234567890")};

// Every member of a record set from its column's position: text with an apostrophe,
// accents and the euro sign (a digit where the column is narrow), amounts with
// cents, dates apart by weeks. A blank record has empty text, Null amounts, and
// dates that are Null or the zero date by turns.
void fill(QString& member, int width, bool blank, int n)
{
    // Columns narrower than 30 get one digit so the value fits, e.g. n = 13 gives "3"; wider ones
    // get the long text with n in it, so no two such columns hold the same value.
    member = blank        ? QStringLiteral("")
             : width < 30 ? QString::number(n % 10)
                          : QStringLiteral("Sant'Onofrio àèéìòù € ¦ %1").arg(n);
}

void fill(std::optional<double>& member, int, bool blank, int n)
{
    // A blank amount is an empty optional, which reads back as Null; otherwise n = 2 gives
    // 1234569.25.
    if (blank)
        member.reset();
    else
        member = 1234567.25 + n;
}

void fill(QDateTime& member, int, bool blank, int n)
{
    // Which blank date is Null and which is the zero date depends on n's parity; blank records
    // start at 0 or 1 by blankFirst, so over both orders each date column is tried with both
    // forms.
    if (blank)
        member = n % 2 ? QDateTime() : conv::zeroDate();
    else
        member = QDateTime(QDate(1961, 4, 12).addDays(n * 211), QTime(0, 0));
}

void fill(int& member, int, bool, int n)
{
    // Integer columns take n even when blank, because a number can't be left empty here; keyed
    // then overwrites the key numbers.
    member = n;
}

// Walks the columns in schema order, looking up each one's width in the schema and giving it the
// next n, so a record starting at 0 gets 0, 1, 2… column by column.
template <typename Record> Record filled(bool blank, int first)
{
    Record record;
    const Table& table = Schema::table(Record::table());
    int n = first;
    Record::forEachColumn(record, [&](const QString& column, auto& member) {
        fill(member, table.column(column)->width, blank, n++);
    });
    return record;
}

// The key of the one row each round trip writes.
void keyed(AnswerSubject& s)
{
    s.request = request;
    s.fiscalCode = companyB.fiscalCode;
    s.vatNumber = companyB.vatNumber;
}

// An account's key adds its number, with an apostrophe and a slash to make sure these survive the
// round trip.
void keyed(Account& a)
{
    a.request = request;
    a.fiscalCode = companyB.fiscalCode;
    a.vatNumber = companyB.vatNumber;
    a.number = QStringLiteral("C/C 1000'A");
}

// A transaction's key is request, account number and its own number, the three parts its loadAgain
// overload uses; the subject fields are written as data.
void keyed(AccountTransaction& t)
{
    t.request = request;
    t.fiscalCode = companyB.fiscalCode;
    t.vatNumber = companyB.vatNumber;
    t.account = QStringLiteral("C/C 1000'A");
    t.number = 7;
}

// Links are written under personA, whose VAT number is empty, so an empty key part is also
// round-tripped.
void keyed(AccountLink& l)
{
    l.request = request;
    l.fiscalCode = personA.fiscalCode;
    l.vatNumber = personA.vatNumber;
    l.account = QStringLiteral("C/C 1000'A");
    l.number = 3;
}

// Off-account transactions are keyed by request and number only, as their load shows.
void keyed(OffAccountTransaction& t)
{
    t.request = request;
    t.fiscalCode = personA.fiscalCode;
    t.vatNumber = personA.vatNumber;
    t.number = 12;
}

// Each repository reads by a different key, so saveTwiceUnderOneKey reaches the right load through
// overloading on the record's type.
Fetched<std::optional<AnswerSubject>> loadAgain(const AnswerSubjectRepository& r, const AnswerSubject& s)
{
    return r.load(s.key());
}

Fetched<std::optional<Account>> loadAgain(const AccountRepository& r, const Account& a)
{
    return r.load(a.key());
}

Fetched<std::optional<AccountTransaction>> loadAgain(const AccountTransactionRepository& r,
                                                     const AccountTransaction& t)
{
    return r.load(t.request, t.account, t.number);
}

Fetched<std::optional<AccountLink>> loadAgain(const AccountLinkRepository& r, const AccountLink& l)
{
    return r.load(l.accountKey(), l.number);
}

Fetched<std::optional<OffAccountTransaction>> loadAgain(const OffAccountTransactionRepository& r,
                                                        const OffAccountTransaction& t)
{
    return r.load(t.request, t.number);
}

// The columns whose values differ, for the failure message.
template <typename Record> QString differences(const Record& actual, const Record& expected)
{
    // Compares the two records position by position over the same column list; a Null value and a
    // non-Null one are reported even where == finds them equal.
    const QStringList columns = records::columnsOf<Record>();
    const QVariantList a = records::valuesOf(actual);
    const QVariantList e = records::valuesOf(expected);
    QStringList lines;
    for (int i = 0; i < columns.size(); ++i)
        if (a[i] != e[i] || a[i].isNull() != e[i].isNull())
            lines << QStringLiteral("%1: %2 instead of %3")
                         .arg(columns[i], a[i].isNull() ? QStringLiteral("Null") : a[i].toString(),
                              e[i].isNull() ? QStringLiteral("Null") : e[i].toString());
    // Empty when the records agree, so a failure message names only the columns that differ.
    return lines.join(QLatin1Char('\n'));
}

QString dbText(const std::optional<DbError>& error)
{
    // No error gives an empty message.
    return error ? error->describe() : QString();
}

// Saves a record, then one of the other kind (full or blank) under the same key:
// the second replaces the first in place, and each reads back as it was saved.
template <typename Record, typename Repository> void saveTwiceUnderOneKey(Database& db, bool blankFirst)
{
    // Both records get the same key, so the second upsert must hit the row the first one wrote.
    Repository repository(db);
    Record full = filled<Record>(false, 0);
    // The blank record starts at 1 when saved first, which moves which of its dates is Null and
    // which is the zero date.
    Record blank = filled<Record>(true, blankFirst ? 1 : 0);
    keyed(full);
    keyed(blank);
    // After each upsert the row is loaded again and must equal the record just saved, column by
    // column.
    for (const Record& record : blankFirst ? QList<Record>{blank, full} : QList<Record>{full, blank}) {
        const auto error = repository.upsert(record);
        QVERIFY2(!error, qPrintable(dbText(error)));
        const auto loaded = loadAgain(repository, record);
        QVERIFY2(loaded.ok(), qPrintable(dbText(loaded.error)));
        QVERIFY(loaded.value);
        QVERIFY2(*loaded.value == record, qPrintable(differences(*loaded.value, record)));
    }
    // The table was emptied by init, so a count of 1 proves the second save replaced the row
    // instead of adding one.
    QCOMPARE(test::rows(db, QStringLiteral("SELECT COUNT(*) FROM ") + Record::table()), QStringList{"1"});
}

// Numbers as text in the order the list returned them, so comparisons check order as well as
// content.
template <typename Record> QStringList numbersOf(const Fetched<QList<Record>>& fetched)
{
    QStringList numbers;
    for (const Record& r : fetched.value)
        numbers << QString::number(r.number);
    return numbers;
}

} // namespace

// Every test shares one database installed and opened once; init resets the request tables before
// each test, so tests don't depend on each other's rows.
class AnswerRecordsTest : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void recordsHoldEveryColumnInOrder_data();
    void recordsHoldEveryColumnInOrder();
    void saveUpdatesInPlaceAndReadsBackEveryColumn_data();
    void saveUpdatesInPlaceAndReadsBackEveryColumn();
    void listsKeepToTheirParentInOrder();
    void numberingFollowsTheHighest();
    void deletionRemovesItsOwnRowOnly();
    void twoWorkstationsSavingTheSameNewSubjectsAddEachOnce();

  private:
    // Builds a transaction for a subject's account with its number left at the default, since add
    // assigns the number itself.
    AccountTransaction transaction(const SubjectKey& subject, const QString& account) const;

    // The installation the connection opens; cleanupTestCase drops the connection before the
    // installation.
    std::unique_ptr<test::TestHome> m_home;
    std::unique_ptr<Database> m_db;
};

void AnswerRecordsTest::initTestCase()
{
    VESPO_REQUIRE_BACKEND();
    m_home = std::make_unique<test::TestHome>();
    QVERIFY(m_home->installOld(SchemaStage::Current));
    m_db = m_home->open();
    QVERIFY(m_db);
}

void AnswerRecordsTest::init()
{
    // Clears every request table, then puts back only the request row, so each test starts with
    // one request and no answer rows.
    for (const QString& table : Schema::requestTables())
        QVERIFY(!m_db->exec(QStringLiteral("DELETE FROM ") + table));
    QVERIFY(!m_db->exec(QStringLiteral("INSERT INTO A_DATIGENERALI (CODICE_UNIVOCO) VALUES (?)"), {request}));
}

void AnswerRecordsTest::cleanupTestCase()
{
    m_db.reset();
    m_home.reset();
}

void AnswerRecordsTest::recordsHoldEveryColumnInOrder_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    // Each row pairs a table name with the columns its record type declares, in declaration order.
    QTest::newRow("subject") << AnswerSubject::table() << records::columnsOf<AnswerSubject>();
    QTest::newRow("account") << Account::table() << records::columnsOf<Account>();
    QTest::newRow("transaction") << AccountTransaction::table() << records::columnsOf<AccountTransaction>();
    QTest::newRow("link") << AccountLink::table() << records::columnsOf<AccountLink>();
    QTest::newRow("off-account") << OffAccountTransaction::table()
                                 << records::columnsOf<OffAccountTransaction>();
}

void AnswerRecordsTest::recordsHoldEveryColumnInOrder()
{
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    // Gathers the schema's column names in order; QCOMPARE then needs both the same names and the
    // same order.
    QStringList stored;
    for (const Column& c : Schema::table(table).columns)
        stored << c.name;
    QCOMPARE(columns, stored);
    // The database holds them too, as the upgrades left them.
    for (const QString& column : columns)
        QVERIFY2(m_db->hasColumn(table, column), qPrintable(column));
}

void AnswerRecordsTest::saveUpdatesInPlaceAndReadsBackEveryColumn_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("blankFirst");
    // Ten rows: each of the five tables in both save orders.
    for (const QString& table : {AnswerSubject::table(), Account::table(), AccountTransaction::table(),
                                 AccountLink::table(), OffAccountTransaction::table()}) {
        QTest::addRow("%s, full then blank", qPrintable(table)) << table << false;
        QTest::addRow("%s, blank then full", qPrintable(table)) << table << true;
    }
}

void AnswerRecordsTest::saveUpdatesInPlaceAndReadsBackEveryColumn()
{
    QFETCH(QString, table);
    QFETCH(bool, blankFirst);
    // Picks the record and repository types by table name; anything not matched earlier is the
    // off-account table.
    if (table == AnswerSubject::table())
        saveTwiceUnderOneKey<AnswerSubject, AnswerSubjectRepository>(*m_db, blankFirst);
    else if (table == Account::table())
        saveTwiceUnderOneKey<Account, AccountRepository>(*m_db, blankFirst);
    else if (table == AccountTransaction::table())
        saveTwiceUnderOneKey<AccountTransaction, AccountTransactionRepository>(*m_db, blankFirst);
    else if (table == AccountLink::table())
        saveTwiceUnderOneKey<AccountLink, AccountLinkRepository>(*m_db, blankFirst);
    else
        saveTwiceUnderOneKey<OffAccountTransaction, OffAccountTransactionRepository>(*m_db, blankFirst);
}

AccountTransaction AnswerRecordsTest::transaction(const SubjectKey& subject, const QString& account) const
{
    AccountTransaction t;
    t.request = subject.request;
    t.fiscalCode = subject.fiscalCode;
    t.vatNumber = subject.vatNumber;
    t.account = account;
    // Description and amount are set so the stored row has non-key data to compare.
    t.description = QStringLiteral("Bonifico all'estero");
    t.amount = 10.5;
    return t;
}

void AnswerRecordsTest::listsKeepToTheirParentInOrder()
{
    AnswerSubjectRepository subjects(*m_db);
    AccountRepository accounts(*m_db);
    AccountTransactionRepository transactions(*m_db);
    AccountLinkRepository links(*m_db);
    OffAccountTransactionRepository offAccount(*m_db);
    // A second request, so that rows saved under it can be shown to stay out of this request's
    // lists.
    QVERIFY(!m_db->exec(QStringLiteral("INSERT INTO A_DATIGENERALI (CODICE_UNIVOCO) VALUES (?)"),
                        {QStringLiteral("other")}));

    // Subjects by fiscal code and VAT number; accounts by number; another request's
    // or subject's rows stay out.
    for (const auto& [code, cf, piva] :
         {std::tuple{request, "ZZZ", ""}, std::tuple{request, "AAA", "2"},
          std::tuple{QStringLiteral("other"), "BBB", ""}, std::tuple{request, "AAA", "1"}}) {
        AnswerSubject s;
        s.request = code;
        s.fiscalCode = QString::fromLatin1(cf);
        s.vatNumber = QString::fromLatin1(piva);
        QVERIFY(!subjects.upsert(s));
    }
    QStringList listed;
    for (const AnswerSubject& s : subjects.list(request).value)
        listed << s.fiscalCode + QLatin1Char('/') + s.vatNumber;
    QCOMPARE(listed, QStringList({"AAA/1", "AAA/2", "ZZZ/"}));

    // Accounts go in as 300, 100, 150 and 200, and 150 belongs to companyB, so personA's list must
    // be exactly 100, 200, 300 in order.
    for (const auto& [subject, number] : {std::pair{personA, "300"}, std::pair{personA, "100"},
                                          std::pair{companyB, "150"}, std::pair{personA, "200"}}) {
        Account a;
        a.request = subject.request;
        a.fiscalCode = subject.fiscalCode;
        a.vatNumber = subject.vatNumber;
        a.number = QString::fromLatin1(number);
        QVERIFY(!accounts.upsert(a));
    }
    listed.clear();
    for (const Account& a : accounts.list(personA).value)
        listed << a.number;
    QCOMPARE(listed, QStringList({"100", "200", "300"}));

    // Transactions are numbered and listed per request and account number, over
    // every subject holding an account of that number.
    for (const auto& [subject, account] : {std::pair{personA, "100"}, std::pair{companyB, "100"},
                                           std::pair{personA, "200"}, std::pair{personA, "100"}})
        QCOMPARE(transactions.add(transaction(subject, QString::fromLatin1(account))).status,
                 ProgressiveNumber::Status::Added);
    const auto joint = transactions.list(request, QStringLiteral("100"));
    QVERIFY(joint.ok());
    QCOMPARE(numbersOf(joint), QStringList({"1", "2", "3"}));
    // Index 1 holds number 2, the transaction added for companyB.
    QCOMPARE(joint.value[1].fiscalCode, companyB.fiscalCode);
    QCOMPARE(numbersOf(transactions.list(request, QStringLiteral("200"))), QStringList({"1"}));

    // Links per subject's account.
    AccountLink link;
    link.request = request;
    // personA's account 100 gets two links and companyB's one, so numbering restarts for each
    // subject's account: 1, 2 and 1.
    for (const auto& [subject, account] : {std::pair{personA, "100"}, std::pair{companyB, "100"},
                                           std::pair{personA, "100"}, std::pair{personA, "200"}}) {
        link.fiscalCode = subject.fiscalCode;
        link.vatNumber = subject.vatNumber;
        link.account = QString::fromLatin1(account);
        // The surname is the subject's fiscal code, so a loaded link shows whose it is.
        link.surname = subject.fiscalCode;
        QCOMPARE(links.add(link).status, ProgressiveNumber::Status::Added);
    }
    QCOMPARE(numbersOf(links.list({personA, QStringLiteral("100")})), QStringList({"1", "2"}));
    QCOMPARE(numbersOf(links.list({companyB, QStringLiteral("100")})), QStringList({"1"}));
    // A blank fiscal code reads the link of whichever subject has that VAT number.
    const auto byVat =
        links.load({{request, QStringLiteral(" "), companyB.vatNumber}, QStringLiteral("100")}, 1);
    QVERIFY(byVat.value);
    QCOMPARE(byVat.value->surname, companyB.fiscalCode);

    // Off-account transactions are numbered over the request: the request's list
    // holds every subject's, a subject's list its own.
    OffAccountTransaction extra;
    // Adds for personA, companyB and personA get 1, 2 and 3 from one request-wide count, so
    // personA's own list is 1 and 3.
    for (const SubjectKey& subject : {personA, companyB, personA}) {
        extra.request = subject.request;
        extra.fiscalCode = subject.fiscalCode;
        extra.vatNumber = subject.vatNumber;
        QCOMPARE(offAccount.add(extra).status, ProgressiveNumber::Status::Added);
    }
    QCOMPARE(numbersOf(offAccount.list(request)), QStringList({"1", "2", "3"}));
    QCOMPARE(numbersOf(offAccount.list(personA)), QStringList({"1", "3"}));
    QCOMPARE(offAccount.list(QStringLiteral("other")).value.size(), 0);
}

void AnswerRecordsTest::numberingFollowsTheHighest()
{
    AccountTransactionRepository transactions(*m_db);
    const AccountKey account{personA, QStringLiteral("100")};
    // With no transactions on the account, numbering starts at 1.
    QCOMPARE(transactions.nextNumber(account).value, 1);

    AccountTransaction t = transaction(personA, account.number);
    t.number = 99; // not taken: the next number is
    // The same record is added three times and gets 1, 2 and 3, one above the highest stored each
    // time.
    for (int expected = 1; expected <= 3; ++expected) {
        const auto added = transactions.add(t);
        QVERIFY2(added.status == ProgressiveNumber::Status::Added, qPrintable(dbText(added.error)));
        QCOMPARE(added.number, expected);
    }
    const auto stored = transactions.load(request, account.number, 2);
    QVERIFY(stored.value);
    // Giving t the stored number makes every column comparable with the row loaded for number 2.
    t.number = 2;
    QVERIFY2(*stored.value == t, qPrintable(differences(*stored.value, t)));
    QCOMPARE(transactions.nextNumber(account).value, 4);

    // A gap stays; removing the highest lets its number be given again.
    QVERIFY(!transactions.remove(request, account.number, 1));
    QCOMPARE(transactions.nextNumber(account).value, 4);
    QVERIFY(!transactions.remove(request, account.number, 3));
    QCOMPARE(transactions.nextNumber(account).value, 3);
    QCOMPARE(transactions.add(t).number, 3);

    // Links and off-account transactions propose what they then give.
    AccountLinkRepository links(*m_db);
    AccountLink link;
    link.request = request;
    link.fiscalCode = personA.fiscalCode;
    link.account = account.number;
    // The number a repository proposes must be the one its next add gives.
    QCOMPARE(links.nextNumber(account).value, 1);
    QCOMPARE(links.add(link).number, 1);
    QCOMPARE(links.nextNumber(account).value, 2);
    OffAccountTransactionRepository offAccount(*m_db);
    OffAccountTransaction extra;
    extra.request = request;
    extra.fiscalCode = personA.fiscalCode;
    QCOMPARE(offAccount.nextNumber(personA).value, 1);
    QCOMPARE(offAccount.add(extra).number, 1);
    // companyB has no off-account rows, but numbering runs over the request, so it follows
    // personA's 1 and gives 2.
    QCOMPARE(offAccount.nextNumber(companyB).value, 2);

    // Nothing is added to a request that is not there.
    t.request = QStringLiteral("missing");
    // The request isn't stored, so the add is refused and nothing appears under it.
    QCOMPARE(transactions.add(t).status, ProgressiveNumber::Status::RequestMissing);
    QCOMPARE(transactions.list(t.request, account.number).value.size(), 0);
}

void AnswerRecordsTest::deletionRemovesItsOwnRowOnly()
{
    AnswerSubjectRepository subjects(*m_db);
    AccountRepository accounts(*m_db);
    AccountTransactionRepository transactions(*m_db);
    AccountLinkRepository links(*m_db);
    OffAccountTransactionRepository offAccount(*m_db);
    const AccountKey account{personA, QStringLiteral("100")};
    // The first cell of the count query, as text.
    const auto count = [this](const char* table) {
        return test::rows(*m_db, QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(table))
            .value(0);
    };

    // Each of the two subjects gets one row in every table; the transactions share account 100 and
    // are numbered 1 for personA and 2 for companyB.
    for (const SubjectKey& key : {personA, companyB}) {
        AnswerSubject s;
        s.request = key.request;
        s.fiscalCode = key.fiscalCode;
        s.vatNumber = key.vatNumber;
        QVERIFY(!subjects.upsert(s));
        Account a;
        a.request = key.request;
        a.fiscalCode = key.fiscalCode;
        a.vatNumber = key.vatNumber;
        a.number = account.number;
        QVERIFY(!accounts.upsert(a));
        QCOMPARE(transactions.add(transaction(key, account.number)).status, ProgressiveNumber::Status::Added);
        AccountLink l;
        l.request = key.request;
        l.fiscalCode = key.fiscalCode;
        l.vatNumber = key.vatNumber;
        l.account = account.number;
        QCOMPARE(links.add(l).status, ProgressiveNumber::Status::Added);
        OffAccountTransaction o;
        o.request = key.request;
        o.fiscalCode = key.fiscalCode;
        o.vatNumber = key.vatNumber;
        QCOMPARE(offAccount.add(o).status, ProgressiveNumber::Status::Added);
    }

    // A subject or an account goes alone: what hangs on it stays.
    QVERIFY(!subjects.remove(personA));
    QVERIFY(!subjects.load(personA).value);
    QVERIFY(subjects.load(companyB).value);
    QVERIFY(!accounts.remove(account));
    QVERIFY(!accounts.load(account).value);
    // One of the two accounts remains, while transactions, links and off-account rows keep both
    // subjects' rows.
    QCOMPARE(count("B_RAPPORTI"), QStringLiteral("1"));
    QCOMPARE(count("B_OPERAZIONI"), QStringLiteral("2"));
    QCOMPARE(count("B_COLLEGAMENTI"), QStringLiteral("2"));
    QCOMPARE(count("B_OEXTRA"), QStringLiteral("2"));

    // A numbered row goes by its own key; a key that finds nothing is no error.
    QVERIFY(!transactions.remove(request, account.number, 1));
    QCOMPARE(numbersOf(transactions.list(request, account.number)), QStringList({"2"}));
    // Links are numbered per subject's account, so removing personA's link 1 leaves companyB's
    // link 1.
    QVERIFY(!links.remove(account, 1));
    QCOMPARE(numbersOf(links.list({companyB, account.number})), QStringList({"1"}));
    // Off-account numbers run over the request, so companyB holds 2 and has no number 1; the
    // remove finds nothing and returns no error.
    QVERIFY(!offAccount.remove(companyB, 1)); // personA's number
    QVERIFY(!offAccount.remove(personA, 1));
    QCOMPARE(numbersOf(offAccount.list(request)), QStringList({"2"}));
    // personA's link 1 is already gone; removing it again is no error and leaves companyB's one
    // link.
    QVERIFY(!links.remove(account, 1));
    QCOMPARE(count("B_COLLEGAMENTI"), QStringLiteral("1"));
}

void AnswerRecordsTest::twoWorkstationsSavingTheSameNewSubjectsAddEachOnce()
{
    // Two connections, each in a thread of its own, save the same new subjects at once.
    constexpr int count = 30;
    // Each thread releases ready once its connection is open, then waits on go; the main thread
    // waits for both before releasing both, so the upserts start together.
    QSemaphore ready;
    QSemaphore go;
    // Each thread appends only to its own list, so the two never write the same list.
    QStringList failures[2];
    const auto station = [&](int which) {
        auto db = m_home->open();
        ready.release();
        go.acquire();
        // A failed connection is recorded only after the semaphores, so the main thread never
        // waits for a thread that gave up.
        if (!db) {
            failures[which] << QStringLiteral("nessuna connessione");
            return;
        }
        AnswerSubjectRepository subjects(*db);
        for (int i = 0; i < count; ++i) {
            AnswerSubject s;
            s.request = request;
            s.fiscalCode = QStringLiteral("CF%1").arg(i);
            // The surnames differ by station, so either write may win, but each fiscal code must
            // still have a single row.
            s.surname = QStringLiteral("postazione %1").arg(which);
            if (const auto error = subjects.upsert(s))
                failures[which] << error->describe();
        }
    };
    std::thread first(station, 0);
    std::thread second(station, 1);
    ready.acquire(2);
    go.release(2);
    first.join();
    second.join();
    // No upsert may fail, and all 30 rows must exist with 30 distinct fiscal codes, read back as
    // the single row "30|30".
    QCOMPARE(failures[0] + failures[1], QStringList());
    QCOMPARE(test::rows(*m_db, QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT CF) FROM B_SOGGETTI")),
             QStringList{QStringLiteral("%1|%1").arg(count)});
}

QTEST_GUILESS_MAIN(AnswerRecordsTest)
#include "tst_AnswerRecords.moc"
