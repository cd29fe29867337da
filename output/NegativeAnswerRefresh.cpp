/*
 * Brings every request row of A_DATIGENERALI into line with its answer date. All rows are read
 * into memory first; then, inside one transaction, each row's DATA_RISPOSTA, DTRIS and DIA_ESITO
 * are recomputed, and rows that already agree are skipped. Each UPDATE only touches a row whose
 * answer date and existence flags still hold the values that were read, Null included. The count
 * reported is the number of UPDATE statements issued.
 */
#include "NegativeAnswerRefresh.h"

#include "Conversions.h"

namespace vespo {

namespace {

// Values are kept as QVariant so that Null stays distinct from empty text in the comparisons
// below.
struct Row
{
    QString code;
    QVariant answer; // DATA_RISPOSTA, may be Null
    QVariant accounts;
    QVariant offAccount;
    QVariant dtris;
    QVariant outcome;
};

// "col = ?" that also matches Null: binds the value and a Null flag.
QString sameAs(const Database& db, const QString& column)
{
    // For column X this gives "(X=? OR (<null test of X> AND 1=?))". A non-Null value is bound
    // with flag 0, so only X=? can match; a Null value equals nothing in SQL, so its flag 1 lets
    // the Null test decide.
    return QStringLiteral("(") + column + QStringLiteral("=? OR (") + db.dialect().isNull(column) +
           QStringLiteral(" AND 1=?))");
}

void bindSame(QVariantList& params, const QVariant& value)
{
    params << value << (value.isNull() ? 1 : 0);
}

} // namespace

std::optional<DbError> NegativeAnswerRefresh::run(int* changed)
{
    Query q =
        m_db.query(QStringLiteral("SELECT CODICE_UNIVOCO, DATA_RISPOSTA, ESISTONO_RAPPORTI, ESISTONO_OEXTRA, "
                                  "DTRIS, DIA_ESITO FROM A_DATIGENERALI"));
    if (!q.ok())
        return q.error();
    QList<Row> rows;
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5)});

    const QString update =
        QStringLiteral("UPDATE A_DATIGENERALI SET DATA_RISPOSTA=?, DTRIS=?, DIA_ESITO=? WHERE "
                       "CODICE_UNIVOCO=? AND ") +
        sameAs(m_db, QStringLiteral("DATA_RISPOSTA")) + QStringLiteral(" AND ") +
        sameAs(m_db, QStringLiteral("ESISTONO_RAPPORTI")) + QStringLiteral(" AND ") +
        sameAs(m_db, QStringLiteral("ESISTONO_OEXTRA"));
    int count = 0;
    Transaction transaction(m_db);
    if (transaction.error())
        return transaction.error();
    for (const Row& row : rows) {
        QVariant answer = row.answer;
        QString dtris;
        // A blank answer date is no answer: it becomes Null before anything is
        // appended to it (otherwise it would turn into " (Negativa)").
        if (answer.isNull() || answer.toString().trimmed().isEmpty()) {
            answer = QVariant();
        } else {
            QString text = answer.toString();
            // Only a bare date of at most ten characters, such as dd/mm/yyyy, with both flags
            // exactly "0" gets the suffix. A text already carrying " (Negativa)" is longer, so the
            // suffix is never added twice, and a Null flag reads as empty text and does not match.
            if (text.trimmed().size() <= 10 && row.accounts.toString() == QLatin1String("0") &&
                row.offAccount.toString() == QLatin1String("0"))
                text += QStringLiteral(" (Negativa)");
            answer = text;
            dtris = conv::reorderDate(text);
        }
        const QString outcome = conv::nullToEmpty(row.outcome).toString();
        // A row is skipped only when answer, DTRIS and outcome already hold the computed values
        // with the same nullness; a Null stored DTRIS or outcome always forces an update.
        if (answer == row.answer && answer.isNull() == row.answer.isNull() && !row.dtris.isNull() &&
            row.dtris.toString() == dtris && !row.outcome.isNull())
            continue;
        QVariantList params{answer, dtris, outcome, row.code};
        bindSame(params, row.answer);
        bindSame(params, row.accounts);
        bindSame(params, row.offAccount);
        if (auto error = m_db.exec(update, params))
            return error;
        ++count;
    }
    if (auto error = transaction.commit())
        return error;
    if (changed)
        *changed = count;
    return std::nullopt;
}

} // namespace vespo
