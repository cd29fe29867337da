/*
 * Implements the "search" command line: the arguments are joined into one text and handed to
 * RequestSearch::stream. Its start callback receives the column titles and its row callback each
 * found request. start records the indexes of the titles ReportTable does not hide, and print
 * emits only those columns, so titles and rows line up.
 */
#include "Cli.h"
#include "Command.h"
#include "ReportTable.h"
#include "RequestSearch.h"
#include "Startup.h"

namespace vespo {

namespace {

// "search": the requests of every state that the text finds, as the search field of
// the request list shows them, tab-separated, the column titles first.
class SearchCommand : public Command
{
  public:
    QString name() const override { return QStringLiteral("search"); }
    QString synopsis() const override { return QStringLiteral("TESTO"); }
    QString summary() const override
    {
        return QStringLiteral("cerca le indagini per codice, protocollo, struttura o soggetto");
    }
    QStringList description() const override
    {
        return {
            QStringLiteral("cerca le indagini in ogni stato per codice, protocollo, struttura richiedente"),
            QStringLiteral("o codice fiscale, partita IVA, cognome, denominazione di un soggetto")};
    }

    int run(CommandContext& c) const override
    {
        // Words given as separate arguments are joined with single spaces, so an empty or blank
        // text is a usage error.
        const QString text = c.arguments.join(QLatin1Char(' ')).trimmed();
        if (text.isEmpty()) {
            c.output.message(Cli::usageLine(*this));
            return Cli::Usage;
        }
        // shown is filled once by start; value() gives an empty cell for an index a row lacks.
        QList<int> shown;
        QStringList cells;
        int found = 0;
        const auto print = [&](const QStringList& values) {
            cells.clear();
            for (int i : std::as_const(shown))
                cells << values.value(i);
            c.output.row(cells);
        };
        const auto start = [&](const QStringList& titles) {
            for (int i = 0; i < titles.size(); ++i)
                if (!ReportTable::isHidden(titles[i]))
                    shown << i;
            print(titles);
        };
        const auto row = [&](const QStringList& values) {
            ++found;
            print(values);
        };
        if (auto error = RequestSearch::stream(*c.startup->database(), text, start, row)) {
            c.output.flush();
            c.output.message(QStringLiteral("Errore nella ricerca delle indagini: ") + error->describe());
            return Cli::Failed;
        }
        c.output.flush();
        // Finding nothing still returns Ok; only the message on standard error tells it.
        if (found == 0)
            c.output.message(QStringLiteral("Nessuna indagine trovata per: ") + text);
        return Cli::Ok;
    }
};

} // namespace

std::unique_ptr<Command> searchCommand()
{
    return std::make_unique<SearchCommand>();
}

} // namespace vespo
