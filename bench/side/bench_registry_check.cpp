// Checks 10,000 requests against a customer registry of 1,000,000 rows on the
// PostgreSQL server of scripts/pg-server.sh (reached through ODBC, as a sibling
// registry in client/server mode) and compares the time with the bare look-ups:
// the same indexed query, prepared once on a connection opened for the run, run
// once per request code through Qt SQL with the code bound, without reading the
// requests from the local database. The requests live in a local SQLite database;
// one in twenty of their subjects is a customer of the operator, one in twenty a
// customer of another operator. The sides run alternately; medians are printed.
//
// Measured on the 2-core build machine (10,000 requests, 3 rounds): check 2.5 s, bare
// look-ups 2.5 s, 1.02x. Nearly all the time is the round trip of one look-up.
//
//   source build/pg/env && bench_registry_check [REQUESTS [ROUNDS]]   (default 10000, 3)
// Without the server's variables it says so and exits with code 77.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Database.h"
#include "RegistryCheck.h"
#include "RegistrySource.h"
#include "SchemaBuilder.h"

using namespace vespo;

namespace {

const QString op = QStringLiteral("01234567890");

QString env(const char* name)
{
    return qEnvironmentVariable(name);
}

QString fiscalCode(int i)
{
    return QStringLiteral("CF%1").arg(i, 14, 10, QLatin1Char('0'));
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool fail(const char* what, const QString& why)
{
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(why));
    return false;
}

// The registry: 1,000,000 customers, ACF indexed, made on the server in one statement.
bool makeRegistry(Database& server)
{
    for (const char* sql :
         {"DROP TABLE IF EXISTS CANA",
          "CREATE TABLE CANA (ACF VARCHAR(16), ocod VARCHAR(16), RAGSOC VARCHAR(60))",
          "INSERT INTO CANA (ACF, ocod, RAGSOC) SELECT 'CF' || lpad((i * 10)::text, 14, '0'), "
          "CASE WHEN i % 2 = 0 THEN '99999999999' ELSE '01234567890' END, 'CLIENTE ' || i "
          "FROM generate_series(0, 999999) AS i",
          "CREATE INDEX IX_CANA_ACF ON CANA (ACF)", "ANALYZE CANA"})
        if (auto error = server.exec(QString::fromLatin1(sql)))
            return fail("registro", error->describe());
    return true;
}

// The requests: one subject each; subject i is in the registry when i is a multiple of 10,
// held by the operator when i is an odd multiple.
bool makeRequests(Database& db, int requests, QStringList* codes)
{
    if (auto error = SchemaBuilder(db).create())
        return fail("schema", error->describe());
    Transaction t(db, Transaction::Kind::Writing);
    Statement general =
        db.prepareInsert(QStringLiteral("A_DATIGENERALI"),
                         {QStringLiteral("CODICE_UNIVOCO"), QStringLiteral("CF_OPERATORE_FINANZIARIO")});
    Statement subject =
        db.prepareInsert(QStringLiteral("A_SOGGETTI"),
                         {QStringLiteral("CODICE_UNIVOCO"), QStringLiteral("CF"), QStringLiteral("PIVA")});
    for (int i = 0; i < requests; ++i) {
        const QString code = op + QStringLiteral("-REQ%1").arg(i, 8, 10, QLatin1Char('0'));
        if (!general.exec({code, op}) || !subject.exec({code, fiscalCode(i), QString()}))
            return fail("indagini", (general.ok() ? subject : general).error()->describe());
        *codes << code;
    }
    if (auto error = t.commit())
        return fail("indagini", error->describe());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int requests = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    if (env("VESPO_TEST_PG_PORT").isEmpty()) {
        std::fprintf(stderr,
                     "PostgreSQL non avviato: scripts/pg-server.sh start e le variabili del suo file env\n");
        return 77;
    }
    const QString connection =
        QStringLiteral("DRIVER={PostgreSQL Unicode};SERVER=%1;PORT=%2;DATABASE=%3;UID=%4;PWD=%5")
            .arg(env("VESPO_TEST_PG_HOST"), env("VESPO_TEST_PG_PORT"), env("VESPO_TEST_PG_DATABASE"),
                 env("VESPO_TEST_PG_ADMIN"), env("VESPO_TEST_PG_ADMIN_PASSWORD"));
    DbError error;
    auto server = Database::openOdbc(connection, &error);
    if (!server) {
        fail("connessione", error.describe());
        return 1;
    }
    QTemporaryDir dir;
    auto local = Database::openSqlite(dir.filePath(QStringLiteral("bench.sqlite")), &error);
    QStringList codes;
    if (!local || !makeRegistry(*server) || !makeRequests(*local, requests, &codes))
        return 1;
    std::printf("%d indagini, anagrafe di 1.000.000 clienti su PostgreSQL via ODBC\n", requests);

    const RegistrySource source = RegistrySource::sibling(connection);
    std::vector<double> product, bare;
    int found = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        found = 0;
        const auto result = RegistryCheck(*local, source).run(codes, [&](const RegistryCheck::Item& item) {
            found += item.found;
        });
        product.push_back(timer.nsecsElapsed() / 1e9);
        if (result.error) {
            fail("controllo", result.error->describe());
            return 1;
        }

        timer.restart();
        int bareFound = 0;
        {
            auto registry = Database::openOdbc(connection, &error);
            QSqlQuery q(registry->handle());
            q.prepare(QStringLiteral("SELECT ACF FROM CANA WHERE ACF = ? AND ocod = ?"));
            for (int i = 0; i < codes.size(); ++i) {
                q.bindValue(0, fiscalCode(i));
                q.bindValue(1, op);
                if (!q.exec()) {
                    fail("look-up", q.lastError().text());
                    return 1;
                }
                bareFound += q.next();
                q.finish();
            }
        }
        bare.push_back(timer.nsecsElapsed() / 1e9);
        if (bareFound != found) {
            fail("confronto", QStringLiteral("trovati %1 contro %2").arg(found).arg(bareFound));
            return 1;
        }
        std::printf("giro %d: controllo %.2f s, look-up nudi %.2f s\n", round + 1, product.back(),
                    bare.back());
    }
    const double p = median(product), b = median(bare);
    std::printf("trovati %d su %d\nmediane: controllo %.2f s, look-up nudi %.2f s, rapporto %.2fx (obiettivo "
                "<= 2x)\n",
                found, requests, p, b, p / b);
    server->exec(QStringLiteral("DROP TABLE IF EXISTS CANA"));
    return 0;
}
