/*
 * Computes and inserts the next progressive number of an answer row inside one writing
 * transaction. add takes the group's values from the row and serialises writers of that group with
 * a named lock when the dialect has one. It then checks, with a shared read, that the request row
 * in A_DATIGENERALI still exists, reads the group's current maximum and inserts the row with that
 * maximum plus one before committing. The three Numbering factories supply the table, the
 * numbering column and the group columns that add reads.
 */
#include "ProgressiveNumber.h"

namespace vespo {

namespace {

const QString requestKey = QStringLiteral("CODICE_UNIVOCO");

// Looks a column up without case, as the tables compare it; the first match wins when a name
// appears twice, and nullopt means the row lacks it.
std::optional<QVariant> valueOf(const ProgressiveNumber::Values& values, const QString& column)
{
    for (const auto& [name, value] : values)
        if (name.compare(column, Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}

ProgressiveNumber::Result failed(const DbError& error)
{
    return {ProgressiveNumber::Status::Failed, 0, error};
}

} // namespace

ProgressiveNumber::Numbering ProgressiveNumber::transactions()
{
    return {QStringLiteral("B_OPERAZIONI"),
            QStringLiteral("PROG_OPE"),
            {requestKey, QStringLiteral("NUMERO_RAPPORTO")}};
}

ProgressiveNumber::Numbering ProgressiveNumber::links()
{
    return {QStringLiteral("B_COLLEGAMENTI"),
            QStringLiteral("PROG_COL"),
            {requestKey, QStringLiteral("CF"), QStringLiteral("PIVA"), QStringLiteral("NUMERO_RAPPORTO")}};
}

ProgressiveNumber::Numbering ProgressiveNumber::offAccount()
{
    return {QStringLiteral("B_OEXTRA"), QStringLiteral("PROG_OPX"), {requestKey}};
}

ProgressiveNumber::Result ProgressiveNumber::add(const Numbering& numbering, const Values& values)
{
    QVariantList groupValues;
    QStringList conditions;
    QString lockName = numbering.table;
    // Each group column must be present; for B_OPERAZIONI with group values abc and r1 the lock
    // name becomes B_OPERAZIONI|ABC|R1.
    for (const QString& column : numbering.group) {
        const auto value = valueOf(values, column);
        if (!value)
            return failed({QString(), QStringLiteral("Manca il valore di ") + column});
        groupValues << *value;
        conditions << column + QStringLiteral("=?");
        // Text compares without case in the tables, so the lock name does too.
        lockName += QLatin1Char('|') + value->toString().toUpper();
    }
    // Every Numbering built here lists CODICE_UNIVOCO in its group, so the loop above has already
    // returned when it is missing.
    const QVariant request = *valueOf(values, requestKey);
    const Dialect& d = m_db.dialect();

    Transaction transaction(m_db, Transaction::Kind::Writing);
    if (transaction.error())
        return failed(*transaction.error());
    if (const QString lock = d.transactionLock(); !lock.isEmpty())
        if (auto error = m_db.exec(lock, {lockName}))
            return failed(*error);

    // The request row stays until this transaction ends: a deletion waits for it, and
    // a deletion that came first leaves nothing to add to.
    Query parent = m_db.query(
        d.selectForShare(QStringLiteral("A_DATIGENERALI"), requestKey + QStringLiteral("=?")), {request});
    if (!parent.ok())
        return failed(*parent.error());
    if (!parent.next())
        return {Status::RequestMissing, 0, std::nullopt};

    Query highest =
        m_db.query(QStringLiteral("SELECT MAX(") + numbering.column + QStringLiteral(") FROM ") +
                       numbering.table + QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND ")),
                   groupValues);
    if (!highest.ok())
        return failed(*highest.error());
    // An empty group gives no row or a NULL maximum, so numbering starts at 1; a maximum of 7
    // gives 8.
    const int number = (highest.next() && !highest.value(0).isNull() ? highest.value(0).toInt() : 0) + 1;

    QStringList columns;
    QStringList marks;
    QVariantList params;
    // A number supplied by the caller is dropped, so the computed one, appended last, is the only
    // value of that column.
    for (const auto& [name, value] : values) {
        if (name.compare(numbering.column, Qt::CaseInsensitive) == 0)
            continue;
        columns << name;
        marks << QStringLiteral("?");
        params << value;
    }
    columns << numbering.column;
    marks << QStringLiteral("?");
    params << number;
    if (auto error = m_db.exec(QStringLiteral("INSERT INTO ") + numbering.table + QStringLiteral(" (") +
                                   columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                                   marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
                               params))
        return failed(*error);
    if (auto error = transaction.commit())
        return failed(*error);
    return {Status::Added, number, std::nullopt};
}

} // namespace vespo
