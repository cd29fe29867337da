/*
 * Builds the SQL for the three request lists (to answer, answered, closed) from per-state column
 * tables and filters, and reads the rows through ReportTable. build() joins columnsOf() and
 * filterOf(), then adds the order and the row limit through the Dialect. count() and filter()
 * reuse filterOf() without the limit, so a count covers exactly the rows the list would show
 * unlimited. run() collects every row, while stream() hands rows on as they come. Both pass the
 * to-answer shaper, whose two lambdas share the column positions found in the titles, and which
 * rewrites "Scadenza" as of a given day.
 */
#include "RequestListQuery.h"

#include <memory>

#include "ReportTable.h"
#include "ResponseDeadline.h"
#include "SummarySortKey.h"
#include "TextMatch.h"

namespace vespo {

namespace {

struct ListColumn
{
    const char* column;
    const char* title;
};

// Entries are listed in display order; column is an A_DATIGENERALI column, and title becomes its
// quoted alias and heading. A state not listed gives no columns.
QList<ListColumn> columnsOf(RequestState state)
{
    switch (state) {
    case RequestState::ToAnswer:
        return {{"CODICE_UNIVOCO", "Codice"},
                {"CF_OPERATORE_FINANZIARIO", "CSRCF"},
                {"CODICE_STRUTTURA_RICHIEDENTE", "CSR"},
                {"DES_STRUTTURA_RICHIEDENTE", "CSRD"},
                {"TIPO_RICHIESTA", "Tipo"},
                {"INDAGINE_SINTESI", "Soggetto Operazione"},
                {"INDAGINE_DATARIC", "Data Ricezione"},
                // The due date is worked out from these two (shaper()); the second is dropped then.
                {"TERMINE_RISPOSTA", "Scadenza"},
                {"DATA_RICHIESTA", "RichiestaDel"}};
    case RequestState::Answered:
        return {{"CODICE_UNIVOCO", "Codice"},
                {"CF_OPERATORE_FINANZIARIO", "CSRCF"},
                {"CODICE_STRUTTURA_RICHIEDENTE", "CSR"},
                {"DES_STRUTTURA_RICHIEDENTE", "CSRD"},
                {"DATA_RISPOSTA", "Data Risposta"},
                {"TIPO_RICHIESTA", "Tipo"},
                {"INDAGINE_SINTESI", "Soggetto Operazione"},
                {"INDAGINE_DATARIC", "Data Ricezione"}};
    case RequestState::Closed:
        return {{"CODICE_UNIVOCO", "Codice"},
                {"CF_OPERATORE_FINANZIARIO", "CSRCF"},
                {"CODICE_STRUTTURA_RICHIEDENTE", "CSR"},
                {"DES_STRUTTURA_RICHIEDENTE", "CSRD"},
                {"INDAGINE_SINTESI", "Soggetto Operazione"},
                {"DATA_RISPOSTA", "Data Risposta"},
                {"DIA_DATA", "Data Diagnostico"},
                {"DIA_ESITO", "Esito"},
                {"DIA_RICEVUTA", "Ricevuta"},
                {"DIA_INDIRIZZO", "Indirizzo Email"},
                {"DIA_OGGETTO", "Oggetto Email"},
                {"DIA_IDMSG", "IDMessaggio"}};
    }
    return {};
}

} // namespace

namespace {

// The list's filter: the state's condition and the optional operator.
RequestListQuery::Statement filterOf(const Dialect& dialect, const SessionState& state)
{
    const QString answer = QStringLiteral("DATA_RISPOSTA");
    RequestListQuery::Statement filter;
    switch (state.current) {
    case RequestState::ToAnswer:
        // States split on DATA_RISPOSTA and DIA_ESITO: no answer date means to answer; an answer
        // date with an empty outcome means answered; a non-empty outcome means closed. A Null
        // DIA_ESITO passes neither ='' nor <>'' in SQL.
        filter.sql = dialect.isNull(answer);
        break;
    case RequestState::Answered:
        filter.sql = QLatin1Char('(') + dialect.isNotNull(answer) + QStringLiteral(") AND (DIA_ESITO='')");
        break;
    case RequestState::Closed:
        filter.sql = QLatin1Char('(') + dialect.isNotNull(answer) + QStringLiteral(") AND (DIA_ESITO<>'')");
        break;
    }
    if (!state.operatorCode.isEmpty()) {
        // The operator code is the filter's only parameter, so it stays in params whatever SQL
        // later wraps the condition.
        filter.sql += QStringLiteral(" AND CF_OPERATORE_FINANZIARIO=?");
        filter.params << state.operatorCode;
    }
    return filter;
}

} // namespace

RequestListQuery::Statement RequestListQuery::build(const Dialect& dialect, const SessionState& state)
{
    QStringList columns;
    for (const ListColumn& c : columnsOf(state.current))
        columns << QStringLiteral("A_DATIGENERALI.") + QString::fromLatin1(c.column) +
                       QStringLiteral(" AS ") + dialect.quoteIdentifier(QString::fromLatin1(c.title));

    // Starting from the filter keeps its params. Its sql is then replaced by the full query built
    // around the condition.
    Statement statement = filterOf(dialect, state);
    const QString from =
        columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM A_DATIGENERALI WHERE ") + statement.sql;
    if (state.current != RequestState::ToAnswer) {
        // The most recent answer first: the row limit keeps the latest.
        statement.sql =
            dialect.selectTop(state.rowLimit, from + QStringLiteral(" ORDER BY A_DATIGENERALI.DTRIS DESC"));
        return statement;
    }
    const QString bySummary = QStringLiteral(" ORDER BY ");
    // Lists not on the short limit are cut by selectTop and sorted by the summary key directly.
    if (state.rowLimit != SessionState::shortLimit) {
        statement.sql = dialect.selectTop(
            state.rowLimit,
            from + bySummary +
                SummarySortKey::of(dialect, QStringLiteral("A_DATIGENERALI.INDAGINE_SINTESI")));
        return statement;
    }
    // The short list keeps the latest requests (by request date, then code), shown by summary.
    // The request date is stored as ddmmyyyy.
    const QString date = TextMatch::plain(dialect, QStringLiteral("A_DATIGENERALI.DATA_RICHIESTA"));
    const QString latestFirst =
        QStringLiteral(" ORDER BY SUBSTRING(%1, 5, 4) DESC, SUBSTRING(%1, 3, 2) DESC, "
                       "SUBSTRING(%1, 1, 2) DESC, A_DATIGENERALI.CODICE_UNIVOCO DESC")
            .arg(date);
    // The inner query picks the latest rowLimit requests, and the outer one re-sorts them by
    // summary. The outer query sees only the inner aliases, hence the quoted "Soggetto Operazione"
    // and the derived table name latest.
    statement.sql =
        QStringLiteral("SELECT * FROM (") + dialect.selectTop(state.rowLimit, from + latestFirst) +
        QStringLiteral(") latest") + bySummary +
        SummarySortKey::of(dialect, dialect.quoteIdentifier(QStringLiteral("Soggetto Operazione")));
    return statement;
}

RequestListQuery::Statement RequestListQuery::filter(const Dialect& dialect, const SessionState& state)
{
    return filterOf(dialect, state);
}

RequestListQuery::Statement RequestListQuery::count(const Dialect& dialect, const SessionState& state)
{
    Statement statement = filterOf(dialect, state);
    statement.sql = QStringLiteral("SELECT COUNT(*) FROM A_DATIGENERALI WHERE ") + statement.sql;
    return statement;
}

QString RequestListQuery::title(const SessionState& state, int rowCount, int total)
{
    QString title;
    switch (state.current) {
    case RequestState::ToAnswer:
        title = QStringLiteral("INDAGINI a cui si deve ancora rispondere");
        break;
    case RequestState::Answered:
        title = QStringLiteral("INDAGINI a cui si è risposto (in attesa di diagnostico)");
        break;
    case RequestState::Closed:
        title = QStringLiteral("INDAGINI per cui si è ricevuto il diagnostico (chiuse)");
        break;
    }
    if (state.rowLimit == SessionState::shortLimit) {
        // When the limit leaves requests out, the title says how many there are.
        const QString more = total > rowCount ? QStringLiteral(" di ") + QString::number(total) : QString();
        return title.trimmed() + QStringLiteral(" -ultime 200") + more;
    }
    // The full list shows the count between dashes, e.g. " - 57 - ".
    return title.trimmed() + QStringLiteral(" - ") + QString::number(rowCount) + QStringLiteral(" - ");
}

ReportTable::Shaper RequestListQuery::shaper(const SessionState& state, const QDate& today)
{
    if (state.current != RequestState::ToAnswer)
        return {};
    struct Positions
    {
        int received = -1, term = -1, requested = -1;
    };
    // The titles lambda fills the positions and the row lambda reads them later; the shared
    // pointer lets every copy of the shaper see the same positions.
    auto at = std::make_shared<Positions>();
    ReportTable::Shaper shaper;
    shaper.titles = [at](const QStringList& titles) {
        at->received = int(titles.indexOf(QStringLiteral("Data Ricezione")));
        at->term = int(titles.indexOf(QStringLiteral("Scadenza")));
        at->requested = int(titles.indexOf(QStringLiteral("RichiestaDel")));
        QStringList shown = titles;
        // "RichiestaDel" is dropped from the titles only when it is the last one.
        if (at->requested == shown.size() - 1)
            shown.removeLast();
        return shown;
    };
    shaper.row = [at, today](QStringList& cells) {
        // The row lambda acts only when "Scadenza" exists and the request date is still the last
        // cell, which it reads through cells.last().
        if (at->term < 0 || at->requested != cells.size() - 1)
            return;
        std::optional<QDate> due;
        // With an empty term, due stays unset and writeText() still rewrites the cell.
        if (!cells[at->term].isEmpty())
            due = ResponseDeadline::dueDate(
                cells[at->term], ResponseDeadline::receivedOn(cells.value(at->received), cells.last()));
        ResponseDeadline::writeText(cells[at->term], due, today);
    };
    return shaper;
}

std::optional<DbError> RequestListQuery::run(const Database& db, const SessionState& state, Result* result,
                                             const QDate& today)
{
    const Statement statement = build(db.dialect(), state);
    ReportTable table;
    // On error, result is left untouched.
    if (auto error = table.read(db, statement.sql, statement.params, shaper(state, today)))
        return error;
    result->titles = table.titles;
    result->rows = std::move(table.rows);
    return std::nullopt;
}

std::optional<DbError> RequestListQuery::stream(const Database& db, const SessionState& state,
                                                const std::function<void(const QStringList& titles)>& start,
                                                const std::function<void(const QStringList& row)>& row,
                                                const QDate& today)
{
    const Statement statement = build(db.dialect(), state);
    ReportTable table;
    return table.stream(db, statement.sql, statement.params, start, row, shaper(state, today));
}

} // namespace vespo
