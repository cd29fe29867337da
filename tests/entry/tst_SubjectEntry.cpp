/*
 * Tests subject entry against a real database installed in a temporary home. SubjectEntry::check
 * validates a form and normalises it in place. save writes the subject and the request header,
 * load and form read it back, and dependents and remove handle the rows tied to a subject.
 * NegativeAnswerRegistration records a negative answer on the header. initTestCase installs the
 * schema once and opens one Database shared by every test. init then empties all request tables
 * and inserts a single header row before each test, so tests do not depend on each other's rows.
 */
#include <QtTest>

#include "Database.h"
#include "NegativeAnswerRegistration.h"
#include "Schema.h"
#include "SubjectEntry.h"
#include "TestHome.h"

// Lets SubjectForm serve as a QTest data column.
Q_DECLARE_METATYPE(vespo::SubjectForm)

using namespace vespo;

namespace {

// Key of the header row that init inserts; saving under this key finds a header, any other key
// does not.
const QString request = QStringLiteral("01234567890-S1");

// A form that passes check as a natural person: kind "PF", a fiscal code, and residence in Italy
// with postcode, municipality and province filled.
SubjectForm naturalPerson()
{
    SubjectForm f;
    f.kind = QStringLiteral("PF");
    f.fiscalCode = QStringLiteral("RSSMRA80A01H501U");
    f.surname = QStringLiteral("ROSSI");
    f.birthDate = QStringLiteral("01/01/1980");
    f.birthMunicipality = QStringLiteral("ROMA");
    f.birthState = QStringLiteral("ITA");
    f.residenceStreet = QStringLiteral("VIA ROMA 1");
    f.residenceState = QStringLiteral("ITA");
    f.residencePostcode = QStringLiteral("00100");
    f.residenceMunicipality = QStringLiteral("ROMA");
    f.residenceProvince = QStringLiteral("RM");
    return f;
}

// A form that passes check as a legal person: kind "PNF", identified by VAT number with no fiscal
// code, and its seat in Italy.
SubjectForm legalPerson()
{
    SubjectForm f;
    f.kind = QStringLiteral("PNF");
    f.vatNumber = QStringLiteral("01234567890");
    f.companyName = QStringLiteral("ALFA SPA");
    f.seatStreet = QStringLiteral("VIA MILANO 2");
    f.seatState = QStringLiteral("ITA");
    f.seatPostcode = QStringLiteral("20100");
    f.seatMunicipality = QStringLiteral("MILANO");
    f.seatProvince = QStringLiteral("MI");
    return f;
}

} // namespace

class SubjectEntryTest : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void checksAndWhatTheyNormalise_data();
    void checksAndWhatTheyNormalise();
    void saveWritesTheHeaderWithTheSubject();
    void deleteWithTheRowsHangingOnTheSubject();
    void negativeRegistrationOutcomes();

  private:
    // Rows come back as strings with columns joined by '|' and NULL shown as "<null>", as the
    // expected values below show.
    QStringList rows(const QString& sql) { return test::rows(*m_db, sql); }

    std::unique_ptr<test::TestHome> m_home;
    std::unique_ptr<Database> m_db;
};

void SubjectEntryTest::initTestCase()
{
    VESPO_REQUIRE_BACKEND();
    m_home = std::make_unique<test::TestHome>();
    QVERIFY(m_home->installOld(SchemaStage::Current));
    m_db = m_home->open();
    QVERIFY(m_db);
}

void SubjectEntryTest::init()
{
    // exec returns a falsy value on success, hence the negation here and in later calls.
    for (const QString& table : Schema::requestTables())
        QVERIFY(!m_db->exec(QStringLiteral("DELETE FROM ") + table));
    QVERIFY(!m_db->exec(
        QStringLiteral("INSERT INTO A_DATIGENERALI (CODICE_UNIVOCO, TIPO_RICHIESTA) VALUES (?, '1')"),
        {request}));
}

void SubjectEntryTest::cleanupTestCase()
{
    // The database is closed before the home it was opened from is dropped.
    m_db.reset();
    m_home.reset();
}

// The field column names the field that failed, or is empty when the checks pass. birthDate and
// branch hold the form's values after check, because check rewrites the form. A blank or empty
// branch becomes "00000", while a filled one such as "12345" is kept.
void SubjectEntryTest::checksAndWhatTheyNormalise_data()
{
    QTest::addColumn<SubjectForm>("form");
    QTest::addColumn<QString>("field"); // empty: the checks pass
    QTest::addColumn<QString>("birthDate");
    QTest::addColumn<QString>("branch");
    SubjectForm f = naturalPerson();
    f.birthDate = QStringLiteral("01021980");
    QTest::newRow("a natural person's birth date takes its form") << f << ""
                                                                  << "01/02/1980"
                                                                  << "00000";
    f = naturalPerson();
    // Living abroad, the postcode, municipality and province may be empty.
    f.residenceState = QStringLiteral("FRA");
    f.residencePostcode.clear();
    f.residenceMunicipality.clear();
    f.residenceProvince.clear();
    f.branch = QStringLiteral("12345");
    QTest::newRow("resident abroad") << f << ""
                                     << "01/01/1980"
                                     << "12345";
    f = naturalPerson();
    // Kind is compared exactly, so "pf" takes the legal-person path and fails at the field named
    // here.
    f.kind = QStringLiteral("pf");
    QTest::newRow("pf in lower case is a legal person") << f << "tsog(4)"
                                                        << "01/01/1980"
                                                        << "00000";
    f = legalPerson();
    // Only a natural person's birth date is checked and rewritten, so this text survives
    // unchanged.
    f.birthDate = QStringLiteral("garbage");
    f.branch = QStringLiteral("   ");
    QTest::newRow("a legal person's date is not checked") << f << ""
                                                          << "garbage"
                                                          << "00000";
    f = legalPerson();
    f.seatState = QStringLiteral("CHE");
    f.seatPostcode.clear();
    f.seatMunicipality.clear();
    f.seatProvince.clear();
    QTest::newRow("seat abroad") << f << ""
                                 << ""
                                 << "00000";
}

void SubjectEntryTest::checksAndWhatTheyNormalise()
{
    QFETCH(SubjectForm, form);
    QFETCH(QString, field);
    QFETCH(QString, birthDate);
    QFETCH(QString, branch);
    const auto failure = SubjectEntry::check(form);
    QCOMPARE(failure ? failure->field : QString(), field);
    QCOMPARE(form.birthDate, birthDate);
    QCOMPARE(form.branch, branch);
}

// save returns a falsy value on success. found reports whether a header row exists for the request
// key. The header then gets the answer date both as typed and as yyyyMMdd (05/03/2024 gives
// 20240305), the given progressive number, and a total of 1.
void SubjectEntryTest::saveWritesTheHeaderWithTheSubject()
{
    SubjectEntry entry(*m_db);
    SubjectForm form = legalPerson();
    QVERIFY(!SubjectEntry::check(form));
    bool found = false;
    QVERIFY(!entry.save(request, form, {QStringLiteral("05/03/2024"), QStringLiteral("2")}, &found));
    QVERIFY(found);
    QCOMPARE(rows("SELECT TIPO, CF, PIVA, DENOMINAZIONEPNF, SSTATO, CAB_SPORTELLO FROM B_SOGGETTI"),
             QStringList{"PNF||01234567890|ALFA SPA|ITA|00000"});
    QCOMPARE(rows("SELECT DATA_RISPOSTA, DTRIS, NUMERO_PROGRESSIVO, NUMERO_TOTALE FROM A_DATIGENERALI"),
             QStringList{"05/03/2024|20240305|2|1"});
    // Saved again under the same key: changed, not added; the loaded subject shows what was saved.
    form.companyName = QStringLiteral("ALFA SRL");
    // An empty answer date is stored as NULL in DATA_RISPOSTA and as an empty string in DTRIS.
    QVERIFY(!entry.save(request, form, {QString(), QStringLiteral("2")}, &found));
    QCOMPARE(rows("SELECT DENOMINAZIONEPNF FROM B_SOGGETTI"), QStringList{"ALFA SRL"});
    QCOMPARE(rows("SELECT DATA_RISPOSTA, DTRIS FROM A_DATIGENERALI"), QStringList{"<null>|"});
    const auto loaded = entry.load({request, QString(), QStringLiteral("01234567890")});
    QVERIFY(loaded.ok() && loaded.value);
    QCOMPARE(SubjectEntry::form(*loaded.value), form);
    // Without its request row the subject is kept and the header is not written.
    QVERIFY(!entry.save(QStringLiteral("ALTRA"), form, {}, &found));
    QVERIFY(!found);
    QCOMPARE(rows("SELECT COUNT(*) FROM B_SOGGETTI"), QStringList{"2"});
}

// Both a natural and a legal person are saved, each with one B_RAPPORTI row and one B_OEXTRA row
// under its own fiscal code or VAT number.
void SubjectEntryTest::deleteWithTheRowsHangingOnTheSubject()
{
    SubjectEntry entry(*m_db);
    for (const SubjectForm& f : {naturalPerson(), legalPerson()}) {
        QVERIFY(!entry.save(request, f, {}));
        QVERIFY(
            !m_db->exec(QStringLiteral("INSERT INTO B_RAPPORTI (CODICE_UNIVOCO, CF, PIVA, NUMERO_RAPPORTO) "
                                       "VALUES (?, ?, ?, 'C1')"),
                        {request, f.fiscalCode, f.vatNumber}));
        QVERIFY(!m_db->exec(QStringLiteral("INSERT INTO B_OEXTRA (CODICE_UNIVOCO, CF, PIVA, PROG_OPX) "
                                           "VALUES (?, ?, ?, 1)"),
                            {request, f.fiscalCode, f.vatNumber}));
    }
    // A natural person is keyed by fiscal code with an empty VAT number. A legal person is keyed
    // the other way round.
    const SubjectKey key{request, naturalPerson().fiscalCode, QString()};
    const auto hanging = entry.dependents(key);
    QVERIFY(hanging.ok());
    QCOMPARE(hanging.value, (SubjectEntry::Dependents{1, 0, 0, 1}));
    // With the flag set, remove deletes the subject and its dependent rows. Only the legal
    // person's rows remain.
    QVERIFY(!entry.remove(key, true));
    QCOMPARE(rows("SELECT PIVA FROM B_SOGGETTI"), QStringList{"01234567890"});
    QCOMPARE(rows("SELECT PIVA FROM B_RAPPORTI"), QStringList{"01234567890"});
    QCOMPARE(rows("SELECT PIVA FROM B_OEXTRA"), QStringList{"01234567890"});
    // Asked to leave them, the delete takes the subject alone.
    QVERIFY(!entry.remove({request, QString(), QStringLiteral("01234567890")}, false));
    QCOMPARE(rows("SELECT COUNT(*) FROM B_SOGGETTI"), QStringList{"0"});
    QCOMPARE(rows("SELECT COUNT(*) FROM B_RAPPORTI"), QStringList{"1"});
}

// The outcome depends on the first two arguments: answer type "4" is Ignored and writes nothing,
// an unknown request key gives NotFound, and type "1" on the inserted header gives Registered. The
// expected row pins how the two flags and the header are written into A_DATIGENERALI.
void SubjectEntryTest::negativeRegistrationOutcomes()
{
    using Outcome = NegativeAnswerRegistration::Outcome;
    NegativeAnswerRegistration registration(*m_db);
    const AnswerHeader header{QStringLiteral("05/03/2024"), QStringLiteral("1")};
    QCOMPARE(registration.run(request, QStringLiteral("4"), true, true, header).outcome, Outcome::Ignored);
    QCOMPARE(rows("SELECT ESISTONO_RAPPORTI, DATA_RISPOSTA FROM A_DATIGENERALI"),
             QStringList{"<null>|<null>"});
    QCOMPARE(registration.run(QStringLiteral("ALTRA"), QStringLiteral("1"), true, true, header).outcome,
             Outcome::NotFound);
    QCOMPARE(registration.run(request, QStringLiteral("1"), true, false, header).outcome,
             Outcome::Registered);
    QCOMPARE(rows("SELECT ESISTONO_RAPPORTI, ESISTONO_OEXTRA, DATA_RISPOSTA, DTRIS, NUMERO_PROGRESSIVO, "
                  "NUMERO_TOTALE FROM A_DATIGENERALI"),
             QStringList{"0|1|05/03/2024|20240305|1|1"});
}

QTEST_MAIN(SubjectEntryTest)
#include "tst_SubjectEntry.moc"
