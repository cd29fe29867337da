#include "Cli.h"
#include "Command.h"
#include "ListOptions.h"
#include "ReportTable.h"
#include "RequestListQuery.h"
#include "Startup.h"

namespace vespo {

namespace {

// "list": the request list with the rows and columns the screen shows, tab-separated,
// the column titles first.
class ListCommand : public Command
{
  public:
    QString name() const override { return QStringLiteral("list"); }
    QString synopsis() const override { return ListOptions::synopsis(); }
    QString summary() const override { return QStringLiteral("elenca le indagini di uno stato"); }
    QStringList description() const override
    {
        return {QStringLiteral("elenca le indagini (S: da-rispondere, risposte, chiuse)")};
    }
    QList<OptionParser::Option> options() const override { return ListOptions::options(); }

    int run(CommandContext& c) const override
    {
        QString problem;
        const auto list = ListOptions::state(c.options, &problem);
        if (!list) {
            c.output.message(problem);
            return Cli::Usage;
        }
        // The columns the list shows: the "CSR..." ones stay hidden there. Each row is
        // printed as it is read, so that no list is held whole.
        QList<int> shown;
        QStringList cells;
        const auto row = [&](const QStringList& values) {
            cells.clear();
            for (int i : std::as_const(shown))
                cells << values.value(i);
            c.output.row(cells);
        };
        const auto start = [&](const QStringList& titles) {
            for (int i = 0; i < titles.size(); ++i)
                if (!ReportTable::isHidden(titles[i]))
                    shown << i;
            row(titles);
        };
        // Due dates count from the day of the run, as every response is dated.
        const QDate today = QDate::fromString(c.startup->settings().startDate, QStringLiteral("dd/MM/yyyy"));
        if (auto error = RequestListQuery::stream(*c.startup->database(), *list, start, row, today)) {
            c.output.flush();
            c.output.message(QStringLiteral("Errore nella lettura delle indagini: ") + error->describe());
            return Cli::Failed;
        }
        c.output.flush();
        return Cli::Ok;
    }
};

} // namespace

std::unique_ptr<Command> listCommand()
{
    return std::make_unique<ListCommand>();
}

} // namespace vespo
