/*
 * Tests code look-ups on a freshly installed database: CodeLookup from code to description and
 * back, MunicipalityDirectory by exact name, CodeTableLists with the debug log it writes, and the
 * currency and municipality lists. initTestCase installs once and adds rows to three code tables,
 * so the look-ups cover apostrophes, double quotes and ordering. The data rows also cover empty
 * values, unknown keys, unknown modes and text that looks like SQL, all of which must give an
 * empty result.
 */
#include <QtTest>

#include "CodeLookup.h"
#include "CodeTableLists.h"
#include "CurrencyList.h"
#include "DebugLog.h"
#include "MunicipalityDirectory.h"
#include "TestHome.h"

using namespace vespo;
using namespace vespo::test;

// Code look-ups over a fresh installation (shipped states, account and link
// types, currencies, municipalities) plus a few rows for the tables shipped empty.
class CodeLookupTest : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    void lookup_data();
    void lookup();
    void municipality_data();
    void municipality();
    void codeTableLists();
    void currencies();

  private:
    // One installation and one connection, shared by every test in this class.
    TestHome m_home;
    std::unique_ptr<Database> m_db;
};

void CodeLookupTest::initTestCase()
{
    QVERIFY(m_home.install());
    m_db = m_home.open();
    QVERIFY(m_db);
    // Branch 600 goes in before 100, so codeTableLists can show the list comes back sorted by
    // description, not in insertion order.
    const QList<std::tuple<const char*, const char*, const char*>> rows{
        {"T_INDAGINI", "01", "Bonifico in partenza"}, {"T_INDAGINI", "02", "Prelievo dall'estero"},
        {"T_RAMO", "600", "Commercio all'ingrosso"},  {"T_RAMO", "100", "Agricoltura"},
        {"T_OPE", "A", "Operazione \"estera\""},
    };
    for (const auto& [table, cod, des] : rows)
        QVERIFY(
            !m_db->exec(QStringLiteral("INSERT INTO %1 (COD, DES) VALUES (?, ?)").arg(QLatin1String(table)),
                        {QString::fromUtf8(cod), QString::fromUtf8(des)}));
}

void CodeLookupTest::lookup_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // Mode "C" finds the description of a code and "D" the code of a description; the rows show an
    // empty mode acting like "C", and an unknown key or mode giving an empty string.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("expected");

    QTest::newRow("state by code") << "STATO"
                                   << "ITA"
                                   << "C"
                                   << "ITALIA";
    QTest::newRow("state by code, empty mode") << "STATO"
                                               << "CIV"
                                               << ""
                                               << "COSTA D'AVORIO";
    QTest::newRow("state by description") << "STATO"
                                          << "ITALIA"
                                          << "D"
                                          << "ITA";
    QTest::newRow("apostrophe in description") << "STATO"
                                               << "COSTA D'AVORIO"
                                               << "D"
                                               << "CIV";
    QTest::newRow("apostrophes and comma") << "STATO"
                                           << "SANT'ELENA, ASCENSIONE E TRISTAN DA CUNHA"
                                           << "D"
                                           << "SHN";
    QTest::newRow("description case ignored") << "STATO"
                                              << "italia"
                                              << "D"
                                              << "ITA";
    QTest::newRow("account type") << "RAP"
                                  << "Partecipazioni"
                                  << "D"
                                  << "22";
    QTest::newRow("account type by code") << "RAP"
                                          << "99"
                                          << "C"
                                          << "Altro rapporto";
    QTest::newRow("link type") << "COL"
                               << "Titolare Effettivo"
                               << "D"
                               << "8";
    QTest::newRow("movement type with apostrophe") << "INDAGINI"
                                                   << "Prelievo dall'estero"
                                                   << "D"
                                                   << "02";
    QTest::newRow("movement type by code") << "INDAGINI"
                                           << "01"
                                           << "C"
                                           << "Bonifico in partenza";
    QTest::newRow("branch") << "RAMO"
                            << "Commercio all'ingrosso"
                            << "D"
                            << "600";
    QTest::newRow("double quotes") << "OPE"
                                   << "Operazione \"estera\""
                                   << "D"
                                   << "A";
    // The value is read as a literal code that no state has, so the result is empty.
    QTest::newRow("quote in a code is just text") << "STATO"
                                                  << "' OR '1'='1"
                                                  << "C"
                                                  << "";
    QTest::newRow("no such description") << "STATO"
                                         << "ATLANTIDE"
                                         << "D"
                                         << "";
    QTest::newRow("empty value") << "STATO"
                                 << ""
                                 << "D"
                                 << "";
    // DIVISE isn't a key the look-up knows here, so even a real currency code finds nothing.
    QTest::newRow("unknown key") << "DIVISE"
                                 << "EUR"
                                 << "C"
                                 << "";
    QTest::newRow("unknown mode") << "STATO"
                                  << "ITA"
                                  << "X"
                                  << "";
}

void CodeLookupTest::lookup()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, mode);
    QFETCH(QString, expected);
    const CodeLookup lookup(*m_db);
    QCOMPARE(lookup.lookup(key, value, mode), expected);
    // Both ways: the description found leads back to the code.
    if (mode == QLatin1String("D") && !expected.isEmpty())
        QCOMPARE(lookup.lookup(key, expected, QStringLiteral("C")).toUpper(), value.toUpper());
}

void CodeLookupTest::municipality_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("found");
    QTest::addColumn<QString>("postcode");
    QTest::addColumn<QString>("province");

    QTest::newRow("plain") << "ABANO TERME"
                           << "ABANO TERME"
                           << "35031"
                           << "PD";
    QTest::newRow("apostrophe") << "ACI SANT'ANTONIO"
                                << "ACI SANT'ANTONIO"
                                << "95025"
                                << "CT";
    QTest::newRow("lower case gives the stored name") << "abbasanta"
                                                      << "ABBASANTA"
                                                      << "09071"
                                                      << "OR";
    // ABANO TERME exists but ABANO does not: find matches whole names only.
    QTest::newRow("prefix only") << "ABANO"
                                 << ""
                                 << ""
                                 << "";
    QTest::newRow("empty") << ""
                           << ""
                           << ""
                           << "";
}

void CodeLookupTest::municipality()
{
    QFETCH(QString, name);
    QFETCH(QString, found);
    const auto m = MunicipalityDirectory(*m_db).find(name);
    // An empty "found" means no match is expected; postcode and province are checked only when a
    // municipality was found.
    QCOMPARE(m.has_value(), !found.isEmpty());
    if (m) {
        QCOMPARE(m->name, found);
        QTEST(m->postcode, "postcode");
        QTEST(m->province, "province");
    }
}

void CodeLookupTest::codeTableLists()
{
    // The look-up's progress is logged to a file in the test home, checked below line by line.
    const QString logPath = m_home.file(QStringLiteral("DebugList.txt"));
    const DebugLog log(logPath, true);
    const auto lists = CodeTableLists(*m_db, log).load();
    // Account, movement and branch lists are compared in full, in the alphabetical order they come
    // back in; links are checked by count and states by content and order.
    QCOMPARE(lists.accountTypes, QStringList({"Altro rapporto", "Carte di credito aziendali ordinarie",
                                              "Carte di credito aziendali prepagate", "Partecipazioni"}));
    QCOMPARE(lists.movementTypes, QStringList({"Bonifico in partenza", "Prelievo dall'estero"}));
    QCOMPARE(lists.branches, QStringList({"Agricoltura", "Commercio all'ingrosso"}));
    QCOMPARE(lists.linkTypes.size(), 5);
    QVERIFY(lists.states.contains(QStringLiteral("ITALIA")));
    QVERIFY(std::is_sorted(lists.states.begin(), lists.states.end()));

    QFile file(logPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines =
        QString::fromUtf8(file.readAll()).split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts);
    QStringList expected;
    // Each step logs two lines, its name and then its name followed by " OK", in this order;
    // endsWith leaves whatever precedes that text unchecked.
    for (const char* step :
         {"tabella Tipo Rapporto", "Ramo Attivita", "Tipo Movimento Indagine", "Tipo Collegamento", "Stato"})
        expected << QString::fromLatin1(step) << QString::fromLatin1(step) + QStringLiteral(" OK");
    QCOMPARE(lines.size(), expected.size());
    for (int i = 0; i < lines.size(); ++i)
        QVERIFY2(lines[i].endsWith(expected[i]), qPrintable(lines[i]));
}

void CodeLookupTest::currencies()
{
    const auto rows = CurrencyList(*m_db).rows();
    // Counts and first entries of the currencies and municipalities shipped with a fresh
    // installation, both lists starting with their alphabetically first entry.
    QCOMPARE(rows.size(), 179);
    QCOMPARE(rows.first().description, QStringLiteral("AFGHANI"));
    QCOMPARE(rows.first().code, QStringLiteral("AFN"));
    const auto municipalities = MunicipalityDirectory(*m_db).names();
    QCOMPARE(municipalities.size(), 7896);
    QCOMPARE(municipalities.first(), QStringLiteral("ABANO TERME"));
}

QTEST_GUILESS_MAIN(CodeLookupTest)
#include "tst_CodeLookup.moc"
