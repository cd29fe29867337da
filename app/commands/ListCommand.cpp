#include "Cli.h"
#include "Command.h"
#include "ReportTable.h"
#include "RequestListQuery.h"
#include "Startup.h"

namespace vespo {

namespace {

std::optional<RequestState> stateFromText(const QString& text)
{
    if (text.isEmpty() || text == QLatin1String("da-rispondere"))
        return RequestState::ToAnswer;
    if (text == QLatin1String("risposte"))
        return RequestState::Answered;
    if (text == QLatin1String("chiuse"))
        return RequestState::Closed;
    return std::nullopt;
}

// "list": the request list with the rows and columns the screen shows, tab-separated,
// the column titles first.
class ListCommand : public Command
{
  public:
    QString name() const override { return QStringLiteral("list"); }
    QString synopsis() const override { return QStringLiteral("[--stato S] [--tutte] [--operatore CF]"); }
    QStringList description() const override
    {
        return {QStringLiteral("elenca le indagini (S: da-rispondere, risposte, chiuse)")};
    }
    QList<OptionParser::Option> options() const override
    {
        return {{QStringLiteral("stato"), QStringLiteral("Elenco da mostrare."), QStringLiteral("STATO")},
                {QStringLiteral("tutte"), QStringLiteral("Tutte le indagini, non solo le ultime 200."), {}},
                {QStringLiteral("operatore"), QStringLiteral("Solo un operatore."), QStringLiteral("CF")}};
    }

    int run(CommandContext& c) const override
    {
        const QString stateText = c.options.value(QStringLiteral("stato"));
        const auto state = stateFromText(stateText);
        if (!state) {
            c.output.message(QStringLiteral("Stato non valido: ") + stateText +
                             QStringLiteral(" (ammessi: da-rispondere, risposte, chiuse)"));
            return Cli::Usage;
        }
        SessionState list;
        list.current = *state;
        list.rowLimit =
            c.options.isSet(QStringLiteral("tutte")) ? SessionState::fullLimit : SessionState::shortLimit;
        list.operatorCode = c.options.value(QStringLiteral("operatore")).trimmed();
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
        if (auto error = RequestListQuery::stream(*c.startup->database(), list, start, row, today)) {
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
