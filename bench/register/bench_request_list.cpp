// Fills the request list with 100,000 requests and compares time and peak memory
// with reading the same rows through a bare query. Each measurement runs in a
// process of its own, so that the peak memory belongs to it alone.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

#include "Database.h"
#include "GridView.h"
#include "Installer.h"
#include "RequestListQuery.h"
#include "Startup.h"

using namespace vespo;

namespace {

constexpr int requests = 100000;

long peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

class Silent : public Dialogs
{
  public:
    void message(const QString& text, const QString&, Icon) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
    Answer question(const QString&, const QString&, Buttons, Icon) override { return Answer::No; }
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFiles(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
};

bool prepare(const QString& home)
{
    Silent dialogs;
    if (Installer(home, dialogs).install() != Installer::Result::Created)
        return false;
    DbError error;
    auto db = Database::openSqlite(Startup::databaseFile(home), &error);
    if (!db)
        return false;
    Transaction t(*db);
    QSqlQuery insert(db->handle());
    insert.prepare(
        QStringLiteral("INSERT INTO A_DATIGENERALI (CODICE_UNIVOCO, CF_OPERATORE_FINANZIARIO, "
                       "CODICE_STRUTTURA_RICHIEDENTE, DES_STRUTTURA_RICHIEDENTE, TIPO_RICHIESTA, "
                       "INDAGINE_SINTESI, INDAGINE_DATARIC, DIA_ESITO) VALUES (?, ?, ?, ?, ?, ?, ?, '')"));
    for (int i = 0; i < requests; ++i) {
        insert.bindValue(0, QStringLiteral("01234567890-%1").arg(i, 16, 10, QLatin1Char('0')));
        insert.bindValue(1, QStringLiteral("01234567890"));
        insert.bindValue(2, QStringLiteral("%1").arg(100 + i % 500));
        insert.bindValue(3, QStringLiteral("DIREZIONE PROVINCIALE %1").arg(i % 500));
        insert.bindValue(4, QString::number(1 + i % 4));
        insert.bindValue(5, QStringLiteral("COGNOME%1 NOME%2").arg(i % 9973).arg(i));
        insert.bindValue(6, QStringLiteral("2021-%1-%2 00:00:00")
                                .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                .arg(1 + i % 28, 2, 10, QLatin1Char('0')));
        if (!insert.exec())
            return false;
    }
    insert.finish();
    return !t.commit();
}

int measure(const QString& mode, const QString& home)
{
    DbError error;
    auto db = Database::openSqlite(Startup::databaseFile(home), &error);
    SessionState state;
    state.rowLimit = SessionState::fullLimit;
    const auto statement = RequestListQuery::build(db->dialect(), state);
    QElapsedTimer timer;
    timer.start();
    int rows = 0;
    if (mode == QLatin1String("bare")) {
        Query q = db->query(statement.sql, statement.params);
        QStringList keep; // the bare reading keeps the texts too
        while (q.next()) {
            for (int c = 0; c < q.columnCount(); ++c)
                keep << q.value(c).toString();
            ++rows;
        }
    } else {
        GridView view;
        view.setShowsIcons(true);
        view.resize(1000, 600);
        view.show();
        GridModel::Options options;
        options.dateCompanions = true;
        view.fill(*db, statement.sql, statement.params, options);
        QApplication::processEvents();
        rows = view.grid()->rowCount();
    }
    const qint64 ms = timer.elapsed();
    std::printf("%s %d %lld %ld\n", qPrintable(mode), rows, static_cast<long long>(ms), peakKiB());
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() == 3)
        return measure(args[1], args[2]);

    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("vespo"));
    if (!prepare(home)) {
        std::fprintf(stderr, "preparation failed\n");
        return 1;
    }
    struct Result
    {
        long rows = 0, ms = 0, kib = 0;
    };
    const auto run = [&](const QString& mode) {
        QProcess p;
        p.start(QApplication::applicationFilePath(), {mode, home});
        p.waitForFinished(-1);
        const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split(' ');
        return Result{f.value(1).toLong(), f.value(2).toLong(), f.value(3).toLong()};
    };
    Result bare, list;
    for (int i = 0; i < 3; ++i) { // best of three
        const Result b = run(QStringLiteral("bare"));
        const Result l = run(QStringLiteral("list"));
        if (i == 0 || b.ms < bare.ms)
            bare = b;
        if (i == 0 || l.ms < list.ms)
            list = l;
    }
    std::printf("request list, %ld rows\n", list.rows);
    std::printf("bare query:  %6ld ms  peak %7ld KiB\n", bare.ms, bare.kib);
    std::printf("list fill:   %6ld ms  peak %7ld KiB\n", list.ms, list.kib);
    std::printf("ratio time %.2f, ratio memory %.2f (limit 3)\n", double(list.ms) / qMax(1L, bare.ms),
                double(list.kib) / qMax(1L, bare.kib));
    return 0;
}
