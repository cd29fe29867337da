/*
 * Tests of RegistryCheck, which looks up each request's subject in a customer registry reached
 * through ODBC and reports it as found, not found or without codes. Requests are written to the
 * local tables, while the registry tables CANA and CLIENTI go either into a SQLite file named by
 * the data source VESPOREG or into the server database. A RegistrySource comes either from the
 * "DIR" setting (sibling) or from a Configuration (external). marks() runs a check and turns each
 * item into a short mark. initTestCase writes the data source once, and init builds a fresh home
 * and registry before each test.
 */
#include <QtTest>

#include <QFile>
#include <QTemporaryDir>

#include "CliRun.h"
#include "CustomerRegistry.h"
#include "RegistryCheck.h"
#include "RegistrySource.h"
#include "ScriptedDialogs.h"
#include "SettingsStore.h"
#include "Startup.h"
#include "TestHome.h"

using namespace vespo;

namespace {

// The operator of every request added here and of the registry customers that count; a customer
// held by otherOp must not be found.
const QString op = QStringLiteral("01234567890");
const QString otherOp = QStringLiteral("99999999999");

// A request of the list and its first subject (no subject when both codes are Null).
struct Request
{
    QString code;
    QVariant cf;
    QVariant piva;
    // false leaves the request without any A_SOGGETTI row.
    bool subject = true;
};

// Inserts one row and, when that fails, logs the table and the database's reason, so the failing
// QVERIFY has a cause.
bool insert(Database& db, const QString& table, const QStringList& columns, const QVariantList& values)
{
    Statement s = db.prepareInsert(table, columns);
    if (!s.exec(values))
        qWarning("%s: %s", qPrintable(table), qPrintable(s.error()->describe()));
    return s.ok();
}

} // namespace

// The registry cross-check against a registry served through ODBC: SQLite through
// its ODBC driver beside the local database, or the PostgreSQL test server.
class TestRegistryCheck : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void sibling();
    void external_data();
    void external();
    void emptyList();
    void twiceAndStale();
    void refusedNames_data();
    void refusedNames();
    void unreachable_data();
    void unreachable();
    void headless();

  private:
    // The registry's tables with their customers: CANA of the sibling program and
    // CLIENTI of an external registry.
    void fillRegistry();
    // On the server the registry tables live in the local database itself; otherwise they live in
    // their own SQLite file.
    Database& registryDb() { return TestHome::onServer() ? *m_db : *m_registry; }
    // The qualifier put before CLIENTI in the external table name: the server user's schema, or
    // SQLite's main database.
    QString registrySchema() const
    {
        return TestHome::onServer() ? m_home->serverUser() : QStringLiteral("main");
    }
    // The sibling's connection as "CFG"/"DIR" keeps it.
    QString siblingConnection() const;
    Configuration externalConfig() const;
    void addRequests(const QList<Request>& requests);
    // Runs a fresh check and returns one mark per item in the order reported: "OK" or "RN", with
    // "-" appended when the item had no codes. The result is copied out when a pointer is given.
    QStringList marks(const RegistrySource& source, const QStringList& codes,
                      RegistryCheck::Result* result = nullptr);

    using TestHome = test::TestHome;
    QTemporaryDir m_odbc; // the SQLite registry file and the data source that names it
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<Database> m_db;
    // Set only when the backend is SQLite.
    std::unique_ptr<Database> m_registry;
};

void TestRegistryCheck::initTestCase()
{
    // The data source of the external registry on SQLite, beside any the environment has.
    QByteArray ini;
    // An ODBCINI that is already set and readable is kept, followed by a newline so the appended
    // section starts on its own line.
    if (QFile existing(qEnvironmentVariable("ODBCINI"));
        !existing.fileName().isEmpty() && existing.open(QIODevice::ReadOnly))
        ini = existing.readAll() + "\n";
    // The VESPOREG data source points the SQLite ODBC driver at the registry file in the temporary
    // folder.
    ini += "[VESPOREG]\nDriver=SQLite3\nDatabase=" +
           m_odbc.filePath(QStringLiteral("anagrafe.sqlite")).toUtf8() + "\n";
    QFile file(m_odbc.filePath(QStringLiteral("odbc.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(ini);
    file.close();
    // From here on the ODBC driver manager reads this file, so both the checks and the test
    // resolve VESPOREG through it.
    qputenv("ODBCINI", file.fileName().toUtf8());
}

void TestRegistryCheck::init()
{
    VESPO_REQUIRE_BACKEND();
    m_home = std::make_unique<TestHome>();
    QVERIFY(m_home->install());
    m_db = m_home->open();
    QVERIFY(m_db);
    if (!TestHome::onServer()) {
        // The file is removed so that each test creates the tables of fillRegistry anew, without
        // the rows of the previous test.
        QFile::remove(m_odbc.filePath(QStringLiteral("anagrafe.sqlite")));
        DbError error;
        m_registry = Database::openSqlite(m_odbc.filePath(QStringLiteral("anagrafe.sqlite")), &error);
        QVERIFY(m_registry);
    }
    fillRegistry();
}

void TestRegistryCheck::cleanup()
{
    // Released in the reverse order of init.
    m_registry.reset();
    m_db.reset();
    m_home.reset();
}

void TestRegistryCheck::fillRegistry()
{
    Database& db = registryDb();
    // exec returns an error that is empty on success, hence the negation.
    QVERIFY(!db.exec(
        QStringLiteral("CREATE TABLE CANA (ACF VARCHAR(20), ocod VARCHAR(16), RAGSOC VARCHAR(50))")));
    QVERIFY(!db.exec(QStringLiteral("CREATE INDEX IX_CANA_ACF ON CANA (ACF)")));
    QVERIFY(!db.exec(QStringLiteral("CREATE TABLE CLIENTI (CODFIS VARCHAR(20), PARIVA VARCHAR(11))")));
    Statement cana = db.prepare(QStringLiteral("INSERT INTO CANA (ACF, ocod, RAGSOC) VALUES (?, ?, ?)"));
    // Each pair is a fiscal code and the operator holding that customer.
    for (const auto& [cf, holder] : QList<QPair<QString, QString>>{
             {QStringLiteral("RSSMRA80A01H501U"), op},
             {QStringLiteral("VRDLGU70B02F205X"), otherOp}, // held by another operator
             {QStringLiteral("BNCNNA75C41L219Y"), op}})
        QVERIFY(cana.exec({cf, holder, QStringLiteral("Cliente")}));
    Statement clienti = db.prepare(QStringLiteral("INSERT INTO CLIENTI (CODFIS, PARIVA) VALUES (?, ?)"));
    // Three customers: one with only a fiscal code, one with only a VAT number, and one whose
    // fiscal code holds an apostrophe, with an empty VAT number.
    QVERIFY(clienti.exec({QStringLiteral("RSSMRA80A01H501U"), QVariant()}));
    QVERIFY(clienti.exec({QVariant(), QStringLiteral("09876543210")}));
    QVERIFY(clienti.exec({QStringLiteral("MRT'LCU60A01H501Z"), QStringLiteral("")}));
}

QString TestRegistryCheck::siblingConnection() const
{
    // The sibling's connection string depends on the backend; the connection-string backend falls
    // through to the home's own ODBC string.
    switch (TestHome::backend()) {
    case test::Backend::Sqlite:
        // Through the data source: the SQLite driver leaks a little at each connection
        // given as DRIVER=...;Database=..., which the sanitizer run would report.
        return QStringLiteral("dsn=VESPOREG; UID=sa; PWD=zq");
    case test::Backend::PostgresDsn:
        return QStringLiteral("dsn=") + qEnvironmentVariable("VESPO_TEST_PG_DSN") + QStringLiteral("; UID=") +
               m_home->serverUser() + QStringLiteral("; PWD=") + m_home->serverPassword();
    case test::Backend::PostgresConnectionString:
        break;
    }
    return m_home->odbcString();
}

Configuration TestRegistryCheck::externalConfig() const
{
    Configuration c;
    c.pc = QStringLiteral("e");
    // On SQLite the external registry is the same VESPOREG source, with no user and no password.
    c.pcOdbc = TestHome::onServer() ? qEnvironmentVariable("VESPO_TEST_PG_DSN") : QStringLiteral("VESPOREG");
    c.pcUser = TestHome::onServer() ? m_home->serverUser() : QString();
    c.pcPassword = TestHome::onServer() ? m_home->serverPassword() : QString();
    // Qualified with the schema, for example "main.CLIENTI" on SQLite.
    c.pcAna = registrySchema() + QStringLiteral(".CLIENTI");
    c.pcCf = QStringLiteral("CODFIS");
    c.pcPiva = QStringLiteral("PARIVA");
    return c;
}

void TestRegistryCheck::addRequests(const QList<Request>& requests)
{
    for (const Request& r : requests) {
        // Every request belongs to op and has no answer date.
        QVERIFY(insert(*m_db, QStringLiteral("A_DATIGENERALI"),
                       {QStringLiteral("CODICE_UNIVOCO"), QStringLiteral("CF_OPERATORE_FINANZIARIO"),
                        QStringLiteral("DATA_RISPOSTA")},
                       {r.code, op, QVariant()}));
        if (r.subject)
            QVERIFY(insert(*m_db, QStringLiteral("A_SOGGETTI"),
                           {QStringLiteral("CODICE_UNIVOCO"), QStringLiteral("CF"), QStringLiteral("PIVA")},
                           {r.code, r.cf, r.piva}));
    }
}

QStringList TestRegistryCheck::marks(const RegistrySource& source, const QStringList& codes,
                                     RegistryCheck::Result* result)
{
    QStringList marks;
    // A new RegistryCheck is made on each call, so nothing carries over between calls.
    RegistryCheck check(*m_db, source);
    const auto r = check.run(codes, [&](const RegistryCheck::Item& item) {
        marks << (item.found ? QStringLiteral("OK") : QStringLiteral("RN")) + (item.withoutCodes ? "-" : "");
    });
    if (r.error)
        qWarning("%s", qPrintable(check.errorMessage(*r.error)));
    if (result)
        *result = r;
    return marks;
}

void TestRegistryCheck::sibling()
{
    // Traced: R1 is op's customer, so OK. R2's customer is held by otherOp, so RN. R3 has no
    // subject and R4 has only an empty fiscal code, so both are RN-, since a VAT number alone does
    // not count here. R5's blanks are trimmed, so OK. R6's quoted text matches nothing, so RN.
    // R-UNKNOWN is no request, so RN-.
    addRequests({{QStringLiteral("R1"), QStringLiteral("RSSMRA80A01H501U"), QVariant()},
                 {QStringLiteral("R2"), QStringLiteral("VRDLGU70B02F205X"), QVariant()}, // another operator's
                 {QStringLiteral("R3"), QVariant(), QVariant(), false},                  // no subject
                 {QStringLiteral("R4"), QStringLiteral(""), QStringLiteral("09876543210")}, // no fiscal code
                 {QStringLiteral("R5"), QStringLiteral(" BNCNNA75C41L219Y "), QVariant()},
                 {QStringLiteral("R6"), QStringLiteral("X' OR '1'='1"), QVariant()}});
    SettingsStore store(*m_db);
    // Before DIR is written there is no source to load.
    QVERIFY(!RegistrySource::load({}, store).source); // nothing configured yet
    QVERIFY(!store.write(SettingsStore::cfg(), QStringLiteral("DIR"), siblingConnection()));
    const auto loaded = RegistrySource::load({}, store);
    QVERIFY(loaded.source);
    RegistryCheck::Result result;
    const QStringList codes{QStringLiteral("R1"),       QStringLiteral("R2"), QStringLiteral("R3"),
                            QStringLiteral("R4"),       QStringLiteral("R5"), QStringLiteral("R6"),
                            QStringLiteral("R-UNKNOWN")};
    QCOMPARE(marks(*loaded.source, codes, &result),
             (QStringList{"OK", "RN", "RN-", "RN-", "OK", "RN", "RN-"}));
    QVERIFY(!result.error);
    QCOMPARE(result.total, 7);
    QCOMPARE(result.found, 2);
    QCOMPARE(result.notFound, 5);
    // withoutCodes counts within notFound: 2 + 5 = 7 items, and three of the five lack codes.
    QCOMPARE(result.withoutCodes, 3);
}

void TestRegistryCheck::external_data()
{
    QTest::addColumn<QString>("cfColumn");
    QTest::addColumn<QString>("pivaColumn");
    QTest::addColumn<QStringList>("expected");
    // R1 by fiscal code, R2 by VAT number only, R3 neither code, R4 an apostrophe, R5 unknown codes.
    QTest::newRow("both columns") << "CODFIS"
                                  << "PARIVA" << QStringList{"OK", "OK", "RN-", "OK", "RN"};
    // With no VAT column, R2, which has only a VAT number, counts as without codes.
    QTest::newRow("fiscal code only") << "CODFIS"
                                      << "" << QStringList{"OK", "RN-", "RN-", "OK", "RN"};
    // "pariva" is given in lower case and still reaches the PARIVA column. R1's VAT 11111111111
    // matches no row, so RN, and R4's empty VAT leaves it without codes.
    QTest::newRow("VAT number only") << ""
                                     << "pariva" << QStringList{"RN", "OK", "RN-", "RN-", "RN"};
}

void TestRegistryCheck::external()
{
    QFETCH(QString, cfColumn);
    QFETCH(QString, pivaColumn);
    QFETCH(QStringList, expected);
    addRequests({{QStringLiteral("R1"), QStringLiteral("RSSMRA80A01H501U"), QStringLiteral("11111111111")},
                 {QStringLiteral("R2"), QVariant(), QStringLiteral("09876543210")},
                 {QStringLiteral("R3"), QStringLiteral(" "), QVariant()},
                 {QStringLiteral("R4"), QStringLiteral("MRT'LCU60A01H501Z"), QStringLiteral("")},
                 {QStringLiteral("R5"), QStringLiteral("ZZZZZZ00Z00Z000Z"), QStringLiteral("00000000000")}});
    Configuration c = externalConfig();
    c.pcCf = cfColumn;
    c.pcPiva = pivaColumn;
    // A filled Configuration yields the external kind, which is checked next.
    const auto loaded = RegistrySource::load(c, SettingsStore(*m_db));
    QVERIFY2(loaded.source, qPrintable(loaded.problem));
    QCOMPARE(loaded.source->kind, RegistrySource::Kind::External);
    QCOMPARE(marks(*loaded.source, {"R1", "R2", "R3", "R4", "R5"}), expected);
}

void TestRegistryCheck::emptyList()
{
    RegistryCheck::Result result;
    // RegistrySource::sibling builds the source straight from a connection string, without
    // settings.
    QCOMPARE(marks(RegistrySource::sibling(siblingConnection()), {}, &result), QStringList());
    QVERIFY(!result.error);
    QCOMPARE(result.total, 0);
    QCOMPARE(result.found + result.notFound + result.withoutCodes, 0);
    // With no items nothing is reported, and anyNotFound stays false.
    QVERIFY(!result.anyNotFound());
}

void TestRegistryCheck::twiceAndStale()
{
    addRequests({{QStringLiteral("R1"), QStringLiteral("RSSMRA80A01H501U"), QVariant()},
                 {QStringLiteral("R2"), QStringLiteral("NWCSTM90A01H501K"), QVariant()}});
    const RegistrySource source = RegistrySource::sibling(siblingConnection());
    RegistryCheck check(*m_db, source);
    QStringList first, second, third;
    const auto collect = [](QStringList* into) {
        return [into](const RegistryCheck::Item& item) { *into << QString::number(item.found); };
    };
    // The same RegistryCheck runs three times, and the second run must repeat the first exactly.
    QVERIFY(!check.run({"R1", "R2"}, collect(&first)).error);
    QVERIFY(!check.run({"R1", "R2"}, collect(&second)).error);
    QCOMPARE(second, first);
    QCOMPARE(first, (QStringList{"1", "0"}));
    // A customer added to the registry meanwhile is seen by the next check.
    QVERIFY(!registryDb().exec(QStringLiteral("INSERT INTO CANA (ACF, ocod) VALUES (?, ?)"),
                               {QStringLiteral("NWCSTM90A01H501K"), op}));
    QVERIFY(!check.run({"R1", "R2"}, collect(&third)).error);
    QCOMPARE(third, (QStringList{"1", "1"}));
}

void TestRegistryCheck::refusedNames_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("statement in the table") << "PCANA"
                                            << "CLIENTI;DROP TABLE X";
    QTest::newRow("blank in the table") << "PCANA"
                                        << "CLI ENTI";
    QTest::newRow("two dots") << "PCANA"
                              << "a.b.CLIENTI";
    QTest::newRow("leading digit") << "PCANA"
                                   << "1CLIENTI";
    QTest::newRow("empty table") << "PCANA"
                                 << "";
    QTest::newRow("quote in a column") << "PCCF"
                                       << "CODFIS' --";
    QTest::newRow("parenthesis in a column") << "PCPIVA"
                                             << "lower(PARIVA)";
}

void TestRegistryCheck::refusedNames()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    Configuration c = externalConfig();
    (key == QLatin1String("PCANA") ? c.pcAna : key == QLatin1String("PCCF") ? c.pcCf : c.pcPiva) = value;
    const auto loaded = RegistrySource::load(c, SettingsStore(*m_db));
    QVERIFY(!loaded.source);
    // The problem names the setting's key and says the value is not a valid name.
    QVERIFY2(loaded.problem.contains(QStringLiteral("chiave ") + key), qPrintable(loaded.problem));
    QVERIFY(loaded.problem.contains(QStringLiteral("non è un nome valido")));
    // A schema-qualified name with an underscore and a digit still passes the same test.
    QVERIFY(RegistrySource::isPlainIdentifier(QStringLiteral("anagrafe.CLIENTI_2")));
}

void TestRegistryCheck::unreachable_data()
{
    QTest::addColumn<bool>("externalMode");
    QTest::addColumn<QString>("shown");
    QTest::newRow("external data source")
        << true << "Controllo Anagrafiche - Connessione: dsn=NOSUCHREG; UID=utente; PWD=***\r Errore Num: ";
    QTest::newRow("sibling server")
        << false
        << "Controllo Anagrafiche - Connessione: dsn=NOSUCHREG; UID=sa; PWD=***\r "
           "Errore Num: ";
}

void TestRegistryCheck::unreachable()
{
    QFETCH(bool, externalMode);
    QFETCH(QString, shown);
    addRequests({{QStringLiteral("R1"), QStringLiteral("RSSMRA80A01H501U"), QVariant()}});
    Configuration c = externalConfig();
    c.pcOdbc = QStringLiteral("NOSUCHREG");
    c.pcUser = QStringLiteral("utente");
    c.pcPassword = QStringLiteral("segreta;1");
    // For the external kind, load succeeds with an unknown data source; the connection fails only
    // when the check runs.
    const RegistrySource source =
        externalMode ? *RegistrySource::load(c, SettingsStore(*m_db)).source
                     : RegistrySource::sibling(QStringLiteral("dsn=NOSUCHREG; UID=sa; PWD=zq"));
    RegistryCheck check(*m_db, source);
    int items = 0;
    const auto result = check.run({QStringLiteral("R1")}, [&](const RegistryCheck::Item&) { ++items; });
    QVERIFY(result.error);
    // The run stops before reporting any item.
    QCOMPARE(items, 0);
    const QString message = check.errorMessage(*result.error);
    QVERIFY2(message.startsWith(shown), qPrintable(message));
    // The password is shown as "***", so neither "segreta" nor the sibling's "zq" may appear.
    QVERIFY(!message.contains(QLatin1String("segreta")) && !message.contains(QLatin1String("zq")));
}

void TestRegistryCheck::headless()
{
    addRequests({{QStringLiteral("R1"), QStringLiteral("RSSMRA80A01H501U"), QVariant()},
                 {QStringLiteral("R2"), QStringLiteral("VRDLGU70B02F205X"), QVariant()}});
    // Not configured: exit 1 with the reason.
    auto o = test::runCli(m_home->path(), {QStringLiteral("cross-check")});
    QCOMPARE(o.code, 1);
    QVERIFY2(o.err.contains(QLatin1String("non configurato")), qPrintable(o.err));
    QCOMPARE(test::runCli(m_home->path(), {QStringLiteral("cross-check"), QStringLiteral("--stato=x")}).code,
             2);

    QVERIFY(!SettingsStore(*m_db).write(SettingsStore::cfg(), QStringLiteral("DIR"), siblingConnection()));
    // With the sibling configured and --tutte, the output is one tab-separated line per request,
    // then four lines of totals.
    o = test::runCli(m_home->path(), {QStringLiteral("cross-check"), QStringLiteral("--tutte")});
    QVERIFY2(o.code == 0, qPrintable(o.err));
    QStringList lines = o.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 6);
    QStringList requestLines = lines.mid(0, 2);
    // The request lines are sorted before the comparison, so their order is not checked.
    requestLines.sort();
    QCOMPARE(requestLines, (QStringList{"OK\tR1", "RN\tR2"}));
    QCOMPARE(lines.mid(2),
             (QStringList{"Totale Indagini Controllate\t2", "Soggetti TROVATI\t1", "Soggetti NON TROVATI\t1",
                          "di cui senza Codice Fiscale / Partita IVA\t0"}));

    // The registry cannot be reached: exit 1, the message with the password masked.
    QVERIFY(!SettingsStore(*m_db).write(SettingsStore::cfg(), QStringLiteral("DIR"),
                                        QStringLiteral("dsn=NOSUCHREG; UID=sa; PWD=zq")));
    // With DIR pointing at an unknown data source, the command ends with 1 and prints the same
    // masked connection text as the interactive message.
    o = test::runCli(m_home->path(), {QStringLiteral("cross-check")});
    QCOMPARE(o.code, 1);
    QVERIFY2(o.err.startsWith(
                 QLatin1String("Controllo Anagrafiche - Connessione: dsn=NOSUCHREG; UID=sa; PWD=***")),
             qPrintable(o.err));
}

QTEST_GUILESS_MAIN(TestRegistryCheck)
#include "test_registry_check.moc"
