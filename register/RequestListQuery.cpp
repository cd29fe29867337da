#include "RequestListQuery.h"

#include "ReportTable.h"

namespace vespo {

namespace {

struct ListColumn
{
    const char* column;
    const char* title;
};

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
                {"INDAGINE_DATARIC", "Data Ricezione"}};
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

RequestListQuery::Statement RequestListQuery::build(const Dialect& dialect, const SessionState& state)
{
    QStringList columns;
    for (const ListColumn& c : columnsOf(state.current))
        columns << QStringLiteral("A_DATIGENERALI.") + QString::fromLatin1(c.column) +
                       QStringLiteral(" AS ") + dialect.quoteIdentifier(QString::fromLatin1(c.title));

    const QString answer = QStringLiteral("DATA_RISPOSTA");
    QString where;
    QString order = QStringLiteral(" ORDER BY A_DATIGENERALI.DTRIS DESC");
    switch (state.current) {
    case RequestState::ToAnswer:
        where = dialect.isNull(answer);
        order = QStringLiteral(" ORDER BY A_DATIGENERALI.INDAGINE_SINTESI");
        break;
    case RequestState::Answered:
        where = QLatin1Char('(') + dialect.isNotNull(answer) + QStringLiteral(") AND (DIA_ESITO='')");
        break;
    case RequestState::Closed:
        where = QLatin1Char('(') + dialect.isNotNull(answer) + QStringLiteral(") AND (DIA_ESITO<>'')");
        break;
    }
    Statement statement;
    if (!state.operatorCode.isEmpty()) {
        where += QStringLiteral(" AND CF_OPERATORE_FINANZIARIO=?");
        statement.params << state.operatorCode;
    }
    statement.sql =
        dialect.selectTop(state.rowLimit, columns.join(QStringLiteral(", ")) +
                                              QStringLiteral(" FROM A_DATIGENERALI WHERE ") + where + order);
    return statement;
}

QString RequestListQuery::title(const SessionState& state, int rowCount)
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
    if (state.rowLimit == SessionState::shortLimit)
        return title.trimmed() + QStringLiteral(" -ultime 200");
    return title.trimmed() + QStringLiteral(" - ") + QString::number(rowCount) + QStringLiteral(" - ");
}

std::optional<DbError> RequestListQuery::run(const Database& db, const SessionState& state, Result* result)
{
    const Statement statement = build(db.dialect(), state);
    ReportTable table;
    if (auto error = table.read(db, statement.sql, statement.params))
        return error;
    result->titles = table.titles;
    result->rows = std::move(table.rows);
    return std::nullopt;
}

std::optional<DbError> RequestListQuery::stream(const Database& db, const SessionState& state,
                                                const std::function<void(const QStringList& titles)>& start,
                                                const std::function<void(const QStringList& row)>& row)
{
    const Statement statement = build(db.dialect(), state);
    ReportTable table;
    return table.stream(db, statement.sql, statement.params, start, row);
}

} // namespace vespo
