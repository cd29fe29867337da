/*
 * Searches requests in every state. Sub-selects each return the request codes that match on one
 * column, and they are joined with UNION ALL inside an IN that selects the found A_DATIGENERALI
 * rows. Parameters are appended in the same order as the branches, so each placeholder gets its
 * pattern. The shaper turns the answer date in "Stato" into a state word, using the receipt
 * outcome, and drops the outcome from the titles.
 */
#include "RequestSearch.h"

#include <memory>

#include "TextMatch.h"

namespace vespo {

namespace {

struct ShownColumn
{
    const char* column;
    const char* title;
};

// The columns of the requests found: the to-answer list's with the state and the
// answer date; the last one only feeds "Stato".
const ShownColumn shown[] = {{"CODICE_UNIVOCO", "Codice"},
                             {"CF_OPERATORE_FINANZIARIO", "CSRCF"},
                             {"CODICE_STRUTTURA_RICHIEDENTE", "CSR"},
                             {"DES_STRUTTURA_RICHIEDENTE", "CSRD"},
                             {"DATA_RISPOSTA", "Stato"},
                             {"TIPO_RICHIESTA", "Tipo"},
                             {"INDAGINE_SINTESI", "Soggetto Operazione"},
                             {"INDAGINE_DATARIC", "Data Ricezione"},
                             {"DATA_RISPOSTA", "Data Risposta"},
                             {"DIA_ESITO", "EsitoRicevuta"}};

// Prefix-matched on A_DATIGENERALI: three branches.
const char* const requestColumns[] = {"PROTOCOLLO_RICHIESTA", "CODICE_STRUTTURA_RICHIEDENTE",
                                      "DES_STRUTTURA_RICHIEDENTE"};
// Prefix-matched in both A_SOGGETTI and B_SOGGETTI: eight branches. With the code branch that
// makes twelve branches and twelve parameters.
const char* const subjectColumns[] = {"CF", "PIVA", "COGNOME", "DENOMINAZIONEPNF"};

} // namespace

RequestSearch::Statement RequestSearch::build(const Dialect& dialect, const QString& text)
{
    Statement statement;
    const QString wanted = text.trimmed();
    // A blank text gives empty sql, on which stream() returns no error without calling either
    // callback.
    if (wanted.isEmpty())
        return statement;
    // One branch per look-up, each on its own index; a request found twice is listed once.
    QStringList branches;
    const QString codes = QStringLiteral("SELECT CODICE_UNIVOCO FROM ");
    branches << codes + QStringLiteral("A_DATIGENERALI WHERE ") +
                    TextMatch::containsMatch(dialect, QStringLiteral("CODICE_UNIVOCO"));
    // Only the code branch matches anywhere in the value; every other branch shares the single
    // prefix pattern.
    statement.params << TextMatch::containsPattern(wanted);
    const QString prefix = TextMatch::prefixPattern(dialect, wanted);
    for (const char* column : requestColumns) {
        branches << codes + QStringLiteral("A_DATIGENERALI WHERE ") +
                        TextMatch::prefixMatch(dialect, QString::fromLatin1(column));
        statement.params << prefix;
    }
    for (const char* table : {"A_SOGGETTI", "B_SOGGETTI"})
        for (const char* column : subjectColumns) {
            branches << codes + QString::fromLatin1(table) + QStringLiteral(" WHERE ") +
                            TextMatch::prefixMatch(dialect, QString::fromLatin1(column));
            statement.params << prefix;
        }
    QStringList columns;
    for (const ShownColumn& c : shown)
        columns << QStringLiteral("A_DATIGENERALI.") + QString::fromLatin1(c.column) +
                       QStringLiteral(" AS ") + dialect.quoteIdentifier(QString::fromLatin1(c.title));
    // Results are sorted by request code, whatever branch found them.
    statement.sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                    QStringLiteral(" FROM A_DATIGENERALI WHERE CODICE_UNIVOCO IN (") +
                    branches.join(QStringLiteral(" UNION ALL ")) +
                    QStringLiteral(") ORDER BY A_DATIGENERALI.CODICE_UNIVOCO");
    return statement;
}

QString RequestSearch::stateText(const QString& answerDate, const QString& outcome)
{
    // E.g. no answer date gives "DA RISPONDERE"; an answer date with an empty outcome gives "IN
    // ATTESA DI DIAGNOSTICO"; both filled give "CHIUSA".
    if (answerDate.isEmpty())
        return QStringLiteral("DA RISPONDERE");
    return outcome.isEmpty() ? QStringLiteral("IN ATTESA DI DIAGNOSTICO") : QStringLiteral("CHIUSA");
}

ReportTable::Shaper RequestSearch::shaper()
{
    // The index of "Stato" is shared by the two lambdas. It stays -1 until the titles are seen,
    // and rows are left as they are when the title is missing.
    auto state = std::make_shared<int>(-1);
    ReportTable::Shaper shaper;
    shaper.titles = [state](const QStringList& titles) {
        *state = int(titles.indexOf(QStringLiteral("Stato")));
        QStringList kept = titles;
        kept.removeLast(); // the receipt outcome
        return kept;
    };
    shaper.row = [state](QStringList& cells) {
        if (*state >= 0)
            cells[*state] = stateText(cells[*state], cells.last());
    };
    return shaper;
}

QString RequestSearch::title(const QString& text, int rowCount)
{
    // Only a count of exactly 1 takes the singular, so 0 reads "0 indagini trovate".
    return QStringLiteral("RICERCA \"") + text.trimmed() + QStringLiteral("\" - ") +
           QString::number(rowCount) +
           (rowCount == 1 ? QStringLiteral(" indagine trovata") : QStringLiteral(" indagini trovate")) +
           QStringLiteral(" (Esc per tornare all'elenco)");
}

std::optional<DbError> RequestSearch::stream(const Database& db, const QString& text,
                                             const std::function<void(const QStringList& titles)>& start,
                                             const std::function<void(const QStringList& row)>& row)
{
    const Statement statement = build(db.dialect(), text);
    if (statement.sql.isEmpty())
        return std::nullopt;
    ReportTable table;
    return table.stream(db, statement.sql, statement.params, start, row, shaper());
}

} // namespace vespo
