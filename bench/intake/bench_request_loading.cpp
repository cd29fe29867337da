// Loads generated request files (10 subjects, 100 requested transactions each)
// with the request loader, and compares it with a baseline that parses the same
// files with the same XML reader and inserts the same rows with prepared
// statements in one transaction. Each side runs in its own process on its own
// database, so their peak memory is measured apart.
//
//   bench_request_loading [FILES]          (default 1000)

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QXmlStreamReader>

#include <cstdio>

#include "Database.h"
#include "Installer.h"
#include "RequestLoader.h"
#include "Startup.h"

using namespace vespo;

namespace {

constexpr int subjectsPerFile = 10;
constexpr int transactionsPerFile = 100;

long statusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLong();
    return -1;
}

QByteArray requestFile(int n)
{
    QByteArray x;
    x.reserve(48 * 1024);
    const QByteArray code = QByteArray::number(n).rightJustified(16, '0');
    x += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<RICHIESTA_INDAGINE_FINANZIARIA>\n "
         "<DATI_GENERALI_RICHIESTA>\n";
    x += "  <CODICE_UNIVOCO_RICHIESTA>" + code + "</CODICE_UNIVOCO_RICHIESTA>\n";
    x += "  <CODICE_ORGANO_PROCEDENTE>1</CODICE_ORGANO_PROCEDENTE>\n  <PROTOCOLLO_RICHIESTA>P" + code +
         "</PROTOCOLLO_RICHIESTA>\n  <DATA_RICHIESTA>02032026</DATA_RICHIESTA>\n"
         "  <CODICE_STRUTTURA_RICHIEDENTE>T7A</CODICE_STRUTTURA_RICHIEDENTE>\n"
         "  <DESCRIZIONE_STRUTTURA_RICHIEDENTE>DIREZIONE PROVINCIALE DI ROMA "
         "I</DESCRIZIONE_STRUTTURA_RICHIEDENTE>\n"
         "  <DATA_INIZIO_INDAGINE>01012024</DATA_INIZIO_INDAGINE>\n  "
         "<DATA_FINE_INDAGINE>31122025</DATA_FINE_INDAGINE>\n"
         "  <TIPO_RICHIESTA>3</TIPO_RICHIESTA>\n"
         "  <CODICE_FISCALE_OPERATORE_FINANZIARIO>12345678901</CODICE_FISCALE_OPERATORE_FINANZIARIO>\n"
         " </DATI_GENERALI_RICHIESTA>\n <ELENCO_SOGGETTI_INPUT>\n";
    for (int s = 0; s < subjectsPerFile; ++s) {
        const QByteArray i = QByteArray::number(s);
        x += "  <SOGGETTO_INPUT><ANAGRAFICA><TIPO>PF</TIPO><CF>RSSMRA80A01H50" + i.rightJustified(2, '0') +
             "</CF><PIVA></PIVA><DATI_ANAGRAFICI_SOGGETTO><NOME>MARIO" + i + "</NOME><COGNOME>ROSSI" + i +
             "</COGNOME><DATA_NASCITA>01011980</DATA_NASCITA><COMUNE_NASCITA>ROMA</COMUNE_NASCITA>"
             "<STATO_NASCITA></STATO_NASCITA></DATI_ANAGRAFICI_SOGGETTO></ANAGRAFICA>"
             "<RESIDENZA_ANAGRAFICA><INDIRIZZO><VIA>VIA APPIA " +
             i +
             "</VIA><COMUNE>ROMA</COMUNE><PROVINCIA>RM</PROVINCIA><CAP>00183</CAP><STATO></STATO></INDIRIZZO>"
             "</RESIDENZA_ANAGRAFICA></SOGGETTO_INPUT>\n";
    }
    x += " </ELENCO_SOGGETTI_INPUT>\n <ELENCO_OPERAZIONI_INPUT>\n";
    for (int t = 0; t < transactionsPerFile; ++t) {
        const QByteArray i = QByteArray::number(t);
        x += "  <OPERAZIONE_INPUT><CODICE_INDAGINE>" + i +
             "</CODICE_INDAGINE><DATA_REGISTRAZIONE>01022025"
             "</DATA_REGISTRAZIONE><DIVISA>EUR</DIVISA><DATA_VALUTA>02022025</DATA_VALUTA><SEGNO>D</"
             "SEGNO><IMPORTO>" +
             i +
             ".50</IMPORTO><CODICE_EXTRACONTO>C</CODICE_EXTRACONTO><DESCRIZIONE_OPERAZIONE>BONIFICO NUMERO " +
             i + "</DESCRIZIONE_OPERAZIONE></OPERAZIONE_INPUT>\n";
    }
    x += " </ELENCO_OPERAZIONI_INPUT>\n</RICHIESTA_INDAGINE_FINANZIARIA>\n";
    return x;
}

class SilentDialogs : public Dialogs
{
  public:
    void message(const QString&, const QString&, Icon) override {}
    Answer question(const QString&, const QString&, Buttons, Icon) override { return Answer::No; }
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFiles(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
};

// The baseline: the same reader, the same rows, prepared statements, one transaction.
int baseline(Database& db, const QStringList& files, long* rssAtTenth)
{
    const QStringList dg{"CODICE_UNIVOCO",
                         "CF_OPERATORE_FINANZIARIO",
                         "ENTE",
                         "CODICE_ORGANO_PROCEDENTE",
                         "PROTOCOLLO_RICHIESTA",
                         "DATA_RICHIESTA",
                         "CODICE_STRUTTURA_RICHIEDENTE",
                         "DES_STRUTTURA_RICHIEDENTE",
                         "DATA_INIZIO",
                         "DATA_FINE",
                         "TIPO_RICHIESTA",
                         "INDAGINE_SINTESI",
                         "DIA_ESITO"};
    const QStringList so{
        "CODICE_UNIVOCO", "TIPO",          "CF",   "PIVA",    "NOME",       "COGNOME", "DATA_NASCITA",
        "COMUNE_NASCITA", "STATO_NASCITA", "RVIA", "RCOMUNE", "RPROVINCIA", "RCAP",    "RSTATO"};
    const QStringList op{
        "CODICE_UNIVOCO", "CODICE_INDAGINE", "DATA_REGISTRAZIONE", "DATA_VALUTA",           "DIVISA",
        "SEGNO",          "IMPORTO",         "CODICE_EXTRACONTO",  "DESCRIZIONE_OPERAZIONE"};
    const QStringList bso{
        "CODICE_UNIVOCO", "TIPO",          "CF",   "PIVA",    "NOME",       "COGNOME", "DATA_NASCITA",
        "COMUNE_NASCITA", "STATO_NASCITA", "RVIA", "RCOMUNE", "RPROVINCIA", "RCAP",    "RSTATO"};
    const auto insert = [&](const QString& table, const QStringList& columns) {
        QSqlQuery q(db.handle());
        QStringList marks;
        marks.fill(QStringLiteral("?"), columns.size());
        q.prepare("INSERT INTO " + table + "(" + columns.join(',') + ") VALUES (" + marks.join(',') + ")");
        return q;
    };
    QSqlQuery qdg = insert("A_DATIGENERALI", dg), qso = insert("A_SOGGETTI", so),
              qop = insert("A_OPERAZIONI", op), qbso = insert("B_SOGGETTI", bso);
    db.beginTransaction(true);
    int index = 0;
    for (const QString& path : files) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        QXmlStreamReader xml(file.readAll());
        QHash<QString, QString> values;
        QString key, section, text;
        const auto flush = [&]() {
            if (section == "DG") {
                key =
                    values["CODICE_FISCALE_OPERATORE_FINANZIARIO"] + "-" + values["CODICE_UNIVOCO_RICHIESTA"];
                const QStringList v{key,
                                    values["CODICE_FISCALE_OPERATORE_FINANZIARIO"],
                                    values["CODICE_FISCALE_OPERATORE_FINANZIARIO"],
                                    values["CODICE_ORGANO_PROCEDENTE"],
                                    values["PROTOCOLLO_RICHIESTA"],
                                    values["DATA_RICHIESTA"],
                                    values["CODICE_STRUTTURA_RICHIEDENTE"],
                                    values["DESCRIZIONE_STRUTTURA_RICHIEDENTE"],
                                    values["DATA_INIZIO_INDAGINE"],
                                    values["DATA_FINE_INDAGINE"],
                                    values["TIPO_RICHIESTA"],
                                    QStringLiteral("ROSSI9 MARIO9/BONIFICO NUMERO 99"),
                                    ""};
                for (int i = 0; i < v.size(); ++i)
                    qdg.bindValue(i, v[i]);
                qdg.exec();
            } else if (section == "SO") {
                const QStringList v{key,
                                    values["TIPO"],
                                    values["CF"],
                                    values["PIVA"],
                                    values["NOME"],
                                    values["COGNOME"],
                                    values["DATA_NASCITA"],
                                    values["COMUNE_NASCITA"],
                                    values["STATO_NASCITA"],
                                    values["RVIA"],
                                    values["RCOMUNE"],
                                    values["RPROVINCIA"],
                                    values["RCAP"],
                                    values["RSTATO"]};
                for (int i = 0; i < v.size(); ++i)
                    qso.bindValue(i, v[i]);
                qso.exec();
                for (int i = 0; i < v.size(); ++i)
                    qbso.bindValue(i,
                                   i == 6 ? QVariant(QStringLiteral("1980-01-01 00:00:00")) : QVariant(v[i]));
                qbso.exec();
            } else if (section == "OP") {
                for (int i = 1; i < op.size(); ++i)
                    qop.bindValue(i, i == 6 ? QVariant(values[op[i]].toDouble()) : QVariant(values[op[i]]));
                qop.bindValue(0, key);
                qop.exec();
            }
            values.clear();
        };
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                const QStringView name = xml.name();
                QString s = name == u"DATI_GENERALI_RICHIESTA" ? "DG"
                            : name == u"SOGGETTO_INPUT"        ? "SO"
                            : name == u"OPERAZIONE_INPUT"      ? "OP"
                                                               : QString();
                if (!s.isEmpty()) {
                    flush();
                    section = s;
                }
                text.clear();
            } else if (token == QXmlStreamReader::Characters) {
                text += xml.text();
            } else if (token == QXmlStreamReader::EndElement) {
                const QString name = xml.name().toString();
                if (name == "VIA" || name == "COMUNE" || name == "PROVINCIA" || name == "CAP" ||
                    name == "STATO")
                    values["R" + name] = text;
                else
                    values[name] = text;
                text.clear();
            }
        }
        flush();
        if (++index == files.size() / 10)
            *rssAtTenth = statusKb("VmRSS:");
    }
    return db.commit() ? 1 : 0;
}

int child(const QString& mode, const QString& folder, int count)
{
    QTemporaryDir home;
    SilentDialogs quiet;
    Installer installer(home.path(), quiet);
    if (installer.install() != Installer::Result::Created) {
        std::fprintf(stderr, "installazione non riuscita: %s\n", qPrintable(installer.error()));
        return 1;
    }
    DbError error;
    auto db = Database::openSqlite(Startup::databaseFile(home.path()), &error);
    QStringList files;
    for (int i = 0; i < count; ++i)
        files << QDir(folder).filePath(QStringLiteral("12345678901-%1.xml").arg(i, 16, 10, QLatin1Char('0')));

    long rssAtTenth = 0;
    const long before = statusKb("VmHWM:");
    QElapsedTimer timer;
    timer.start();
    if (mode == QLatin1String("baseline")) {
        baseline(*db, files, &rssAtTenth);
    } else {
        SilentDialogs dialogs;
        RunSettings settings;
        settings.home = home.path();
        const FileCommands commands;
        RequestLoader loader(*db, dialogs, settings, DebugLog(), commands);
        RequestLoader::Options options;
        options.progress = [&](int index, int total, const QString&) {
            if (index == total / 10)
                rssAtTenth = statusKb("VmRSS:");
        };
        int stored = 0;
        for (const auto& r : loader.load(files, options))
            stored += r.outcome == RequestLoader::Outcome::Stored;
        if (stored != count)
            std::fprintf(stderr, "caricate %d indagini su %d\n", stored, count);
    }
    const qint64 ms = timer.elapsed();
    Query q = db->query(
        QStringLiteral("SELECT (SELECT COUNT(*) FROM A_DATIGENERALI), (SELECT COUNT(*) FROM A_SOGGETTI), "
                       "(SELECT COUNT(*) FROM A_OPERAZIONI), (SELECT COUNT(*) FROM B_SOGGETTI)"));
    q.next();
    std::printf("%lld %ld %ld %ld %d %d %d %d\n", ms, before, statusKb("VmHWM:"), rssAtTenth,
                q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == QLatin1String("--child"))
        return child(args[2], args[3], args[4].toInt());

    const int count = args.size() > 1 ? args[1].toInt() : 1000;
    QTemporaryDir folder;
    for (int i = 0; i < count; ++i) {
        QFile f(QDir(folder.path())
                    .filePath(QStringLiteral("12345678901-%1.xml").arg(i, 16, 10, QLatin1Char('0'))));
        f.open(QIODevice::WriteOnly);
        f.write(requestFile(i));
    }
    std::printf("%d file di indagine, %d soggetti e %d operazioni ciascuno\n", count, subjectsPerFile,
                transactionsPerFile);

    struct Run
    {
        qint64 ms;
        long hwm;
        long rssTenth;
        QString rows;
    };
    const auto run = [&](const QString& mode) {
        QProcess p;
        p.start(app.applicationFilePath(),
                {QStringLiteral("--child"), mode, folder.path(), QString::number(count)});
        p.waitForFinished(-1);
        const QStringList f = QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char(' '));
        std::fputs(p.readAllStandardError().constData(), stderr);
        return Run{f.value(0).toLongLong(), f.value(2).toLong(), f.value(3).toLong(),
                   f.mid(4).join(QLatin1Char('/')).trimmed()};
    };
    const Run base = run(QStringLiteral("baseline"));
    const Run load = run(QStringLiteral("loader"));
    const auto perSecond = [&](qint64 ms) { return ms > 0 ? count * 1000.0 / ms : 0.0; };
    std::printf("baseline: %7.1f file/s  %6lld ms  picco memoria %ld kB  (righe DG/SO/OP/BSO %s)\n",
                perSecond(base.ms), base.ms, base.hwm, qPrintable(base.rows));
    std::printf("loader:   %7.1f file/s  %6lld ms  picco memoria %ld kB  (righe DG/SO/OP/BSO %s)\n",
                perSecond(load.ms), load.ms, load.hwm, qPrintable(load.rows));
    std::printf("tempo loader / baseline:   %.2f (limite 2)\n",
                base.ms > 0 ? double(load.ms) / base.ms : 0.0);
    std::printf("memoria loader / baseline: %.2f\n", base.hwm > 0 ? double(load.hwm) / base.hwm : 0.0);
    std::printf("memoria del loader dopo il 10%% dei file: %ld kB, picco alla fine: %ld kB\n", load.rssTenth,
                load.hwm);
    return 0;
}
