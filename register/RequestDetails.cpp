/*
 * Reads one request's rows from A_DATIGENERALI, A_SOGGETTI and A_OPERAZIONI as column-to-text
 * hashes and turns them into the texts the detail tabs show. The SQL is built from the Schema
 * column list by selectAll(), so a column added to the schema is read without changing any query.
 * general() and generalOf() share one way of reading a general row, with the receipt date replaced
 * by its display text. checkReceived() vets a typed receipt date, and save() then writes it
 * together with the fields the user fills in. The remaining static helpers map codes to labels and
 * reformat stored dates.
 */
#include "RequestDetails.h"

#include "Conversions.h"
#include "DateCheck.h"

namespace vespo {

namespace {

// Keys are the column names upper-cased, whatever case the driver reports. If two columns
// upper-case to the same name, the later one replaces the earlier in the hash.
QHash<QString, QString> rowAsTexts(const Statement& q)
{
    QHash<QString, QString> fields;
    for (int i = 0; i < q.columnCount(); ++i)
        fields.insert(q.columnName(i).toUpper(), conv::toText(q.value(i)));
    return fields;
}

// "SELECT <every column of the table> FROM <table> WHERE <condition>".
QString selectAll(const QString& table, const QString& condition)
{
    QStringList names;
    // Columns come in schema order, which is also the order detailColumns() and shownTexts() rely
    // on.
    for (const Column& column : Schema::table(table).columns)
        names << column.name;
    return QStringLiteral("SELECT ") + names.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + table +
           QStringLiteral(" WHERE ") + condition;
}

// The columns after the request code, the first column of every request table.
QList<Column> detailColumns(const QString& table)
{
    // Only the first column is dropped. On a table with no columns, mid(1) gives an empty list
    // rather than failing.
    return Schema::table(table).columns.mid(1);
}

} // namespace

RequestDetails::General RequestDetails::general(const QString& code) const
{
    Query q = m_db.query(selectGeneral(QStringLiteral("CODICE_UNIVOCO=?")), {code});
    // A failed query and a missing row both give a default General with found false.
    if (!q.ok() || !q.next())
        return {};
    return generalOf(q);
}

RequestDetails::General RequestDetails::generalOf(const Statement& q)
{
    General g;
    g.found = true;
    g.fields = rowAsTexts(q);
    // receivedText stays empty when the column is Null.
    const QVariant received = q.value(QStringLiteral("INDAGINE_DATARIC"));
    if (!received.isNull()) {
        const QDateTime date = conv::toDate(received);
        g.receivedText = conv::isZeroDate(date) ? zeroDateText() : conv::toText(date);
    }
    // Overwrites the raw text that rowAsTexts() stored under this key, so fields and receivedText
    // always agree; a zero date reads "0.00.00" in both.
    g.fields.insert(QStringLiteral("INDAGINE_DATARIC"), g.receivedText);
    return g;
}

QHash<QString, QString> RequestDetails::subject(const QString& code, const QString& cf,
                                                const QString& piva) const
{
    // Placeholders are bound in the order code, cf, piva. Only the first matching row is read.
    Query q = m_db.query(
        selectAll(QStringLiteral("A_SOGGETTI"), QStringLiteral("CODICE_UNIVOCO=? AND CF=? AND PIVA=?")),
        {code, cf, piva});
    if (!q.ok() || !q.next())
        return {};
    return rowAsTexts(q);
}

QHash<QString, QString> RequestDetails::transaction(const QString& code, const QString& kind) const
{
    Query q = m_db.query(
        selectAll(QStringLiteral("A_OPERAZIONI"), QStringLiteral("CODICE_UNIVOCO=? AND CODICE_INDAGINE=?")),
        {code, kind});
    if (!q.ok() || !q.next())
        return {};
    return rowAsTexts(q);
}

QString RequestDetails::selectGeneral(const QString& condition)
{
    return selectAll(QStringLiteral("A_DATIGENERALI"), condition);
}

namespace {

QList<QHash<QString, QString>> rowsOf(const Database& db, const QString& table, const QString& code,
                                      std::optional<DbError>* error)
{
    QList<QHash<QString, QString>> rows;
    Query q = db.query(selectAll(table, QStringLiteral("CODICE_UNIVOCO=?")), {code});
    // Reading stops at the first failure or at the end. *error then receives the query's error
    // state, so rows read before a failure still come back with it.
    while (q.ok() && q.next())
        rows << rowAsTexts(q);
    if (error)
        *error = q.error();
    return rows;
}

} // namespace

QList<QHash<QString, QString>> RequestDetails::subjects(const QString& code,
                                                        std::optional<DbError>* error) const
{
    return rowsOf(m_db, QStringLiteral("A_SOGGETTI"), code, error);
}

QList<QHash<QString, QString>> RequestDetails::transactions(const QString& code,
                                                            std::optional<DbError>* error) const
{
    return rowsOf(m_db, QStringLiteral("A_OPERAZIONI"), code, error);
}

QList<Column> RequestDetails::subjectColumns()
{
    return detailColumns(QStringLiteral("A_SOGGETTI"));
}

QList<Column> RequestDetails::transactionColumns()
{
    return detailColumns(QStringLiteral("A_OPERAZIONI"));
}

QStringList RequestDetails::shownTexts(const QList<Column>& columns, const QHash<QString, QString>& row)
{
    QStringList texts;
    for (const Column& column : columns) {
        const QString value = row.value(column.name);
        // The DATA_ prefix is checked before the type, so such a column is always slashed as
        // ddmmyyyy.
        if (column.name.startsWith(QLatin1String("DATA_"))) {
            texts << slashed(value);
        } else if (column.type == ColumnType::Double) {
            // When the row lacks the column, there is no parse and the empty text is shown, so an
            // empty row gives all empty texts. A value that does not parse is shown as stored.
            const auto amount = row.contains(column.name) ? conv::parseNumber(value) : std::nullopt;
            texts << (amount ? conv::formatNumber(*amount, 2) : value);
        } else {
            texts << value;
        }
    }
    return texts;
}

RequestDetails::ReceivedDate RequestDetails::checkReceived(const QString& typed)
{
    ReceivedDate received;
    // The zero-date text is accepted as it stands, before DateCheck sees it.
    if (typed == zeroDateText()) {
        received.valid = true;
        received.text = typed;
        received.date = conv::zeroDate();
        return received;
    }
    const DateCheck::Outcome check = DateCheck::check(typed);
    if (check.result == DateCheck::Result::Invalid)
        return received;
    // The check lets 29 February pass in any year; a day the calendar does not
    // have cannot be stored, so it is invalid like any other.
    if (!check.date.isEmpty() && !conv::toDate(check.date).isValid())
        return received;
    received.valid = true;
    received.text = check.date;
    // An empty check.date leaves date unset but still valid, so save() keeps the stored receipt
    // date.
    if (!check.date.isEmpty())
        received.date = conv::toDate(check.date);
    return received;
}

QString RequestDetails::subjectsQuery()
{
    return QStringLiteral(
        "SELECT A_SOGGETTI.TIPO AS TP, A_SOGGETTI.CF AS Codice_Fiscale, A_SOGGETTI.PIVA AS P_Iva, "
        "A_SOGGETTI.DENOMINAZIONEPNF AS Denominazione, A_SOGGETTI.COGNOME AS Cognome "
        "FROM A_SOGGETTI WHERE CODICE_UNIVOCO=?");
}

QString RequestDetails::transactionsQuery()
{
    return QStringLiteral(
        "SELECT A_OPERAZIONI.CODICE_INDAGINE AS Mov, A_OPERAZIONI.DATA_REGISTRAZIONE AS Registrazione, "
        "A_OPERAZIONI.DATA_VALUTA AS Valuta, A_OPERAZIONI.SEGNO AS S, A_OPERAZIONI.IMPORTO AS Importo, "
        "A_OPERAZIONI.DESCRIZIONE_OPERAZIONE AS Descrizione FROM A_OPERAZIONI WHERE CODICE_UNIVOCO=?");
}

std::optional<DbError> RequestDetails::save(const QString& code, const QString& ente, const QString& pec,
                                            const QString& person, const QString& notes,
                                            const std::optional<QDateTime>& received, bool* found)
{
    // Parameters are appended in placeholder order: the four fields, then the date only when
    // given, then the code last for WHERE.
    QString sql = QStringLiteral(
        "UPDATE A_DATIGENERALI SET ENTE=?, INDAGINE_PEC=?, INDAGINE_RESPONSABILE=?, ANNOTAZIONI=?");
    // The placeholder of the address list is no address.
    QVariantList params{ente, pec == noAddressYet() ? QString() : pec, person, notes};
    if (received) {
        sql += QStringLiteral(", INDAGINE_DATARIC=?");
        params << *received;
    }
    sql += QStringLiteral(" WHERE CODICE_UNIVOCO=?");
    params << code;
    int rows = 0;
    auto error = m_db.exec(sql, params, &rows);
    if (found)
        *found = !error && rows > 0;
    return error;
}

QStringList RequestDetails::certifiedMailAddresses() const
{
    QStringList addresses;
    // Addresses come sorted by the column. Empty ones are dropped while reading, and repeated ones
    // are kept.
    Query q = m_db.query(QStringLiteral("SELECT A_DATIGENERALI.INDAGINE_PEC FROM A_DATIGENERALI "
                                        "ORDER BY A_DATIGENERALI.INDAGINE_PEC"));
    while (q.ok() && q.next()) {
        const QString address = q.text(QStringLiteral("INDAGINE_PEC"));
        if (!address.isEmpty())
            addresses << address;
    }
    // With no address at all, the list holds only the placeholder, which save() maps back to an
    // empty address.
    if (addresses.isEmpty())
        addresses << noAddressYet();
    return addresses;
}

QString RequestDetails::requestTypeText(const QString& type)
{
    static const QHash<QString, QString> texts{
        {QStringLiteral("1"), QStringLiteral("Indagine su SOGGETTI")},
        {QStringLiteral("2"), QStringLiteral("Indagine su OPERAZIONI")},
        {QStringLiteral("3"), QStringLiteral("Indagine su SOGGETTI E OPERAZIONI")},
        {QStringLiteral("4"), QStringLiteral("Richiesta di ulteriore DOCUMENTAZIONE")}};
    // An unknown type gives an empty string. Unlike authorityText(), the type is not trimmed, so "
    // 1" finds nothing.
    return texts.value(type);
}

QString RequestDetails::authorityText(const QString& code)
{
    static const QHash<QString, QString> texts{{QStringLiteral("1"), QStringLiteral("Agenzia Delle Entrate")},
                                               {QStringLiteral("2"), QStringLiteral("Guardia di Finanza")},
                                               {QStringLiteral("3"), QStringLiteral("Agenzia Delle Dogane")},
                                               {QStringLiteral("4"), QStringLiteral("Monopoli di Stato")}};
    // The code is trimmed first, e.g. " 2 " gives "Guardia di Finanza"; an unknown code gives an
    // empty string.
    return texts.value(code.trimmed());
}

QString RequestDetails::slashed(const QString& ddmmyyyy)
{
    if (ddmmyyyy.isEmpty())
        return QString();
    // Cuts by position without checking the length, e.g. "12345678" becomes "12/34/5678".
    return ddmmyyyy.left(2) + QLatin1Char('/') + ddmmyyyy.mid(2, 2) + QLatin1Char('/') + ddmmyyyy.mid(4);
}

} // namespace vespo
