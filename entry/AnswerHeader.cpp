/*
 * Writes the answer date and number into a request's A_DATIGENERALI row, with NUMERO_TOTALE "1"
 * and, by the column choice, the accounts or off-account flag "1"; found reports whether any row
 * matched.
 */
#include "AnswerHeader.h"

#include <QVariant>

#include "Conversions.h"
#include "Database.h"

namespace vespo {

std::optional<DbError> writeAnswerHeader(Database& db, const QString& request, const AnswerHeader& header,
                                         HeaderColumns columns, bool* found)
{
    if (found)
        *found = false;
    // A blank date is stored as null in DATA_RISPOSTA and an empty string in DTRIS; otherwise
    // DTRIS takes the reordered date.
    const QString date = header.date.trimmed().isEmpty() ? QString() : header.date;
    const QVariant dateValue = date.isNull() ? QVariant() : QVariant(date);
    const QString reordered = date.isNull() ? QStringLiteral("") : conv::reorderDate(date);

    QString sql = QStringLiteral("UPDATE A_DATIGENERALI SET DATA_RISPOSTA=?, DTRIS=?, NUMERO_PROGRESSIVO=?, "
                                 "NUMERO_TOTALE=?");
    QVariantList params{dateValue, reordered, header.number, QStringLiteral("1")};
    if (columns == HeaderColumns::DateNumberAccounts) {
        sql += QStringLiteral(", ESISTONO_RAPPORTI=?");
        params << QStringLiteral("1");
    } else if (columns == HeaderColumns::DateNumberOffAccount) {
        sql += QStringLiteral(", ESISTONO_OEXTRA=?");
        params << QStringLiteral("1");
    }
    sql += QStringLiteral(" WHERE CODICE_UNIVOCO=?");
    params << request;
    int rows = 0;
    if (auto error = db.exec(sql, params, &rows))
        return error;
    // found stays false when exec fails and turns true only when at least one row was updated.
    if (found)
        *found = rows > 0;
    return std::nullopt;
}

} // namespace vespo
