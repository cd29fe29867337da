/*
 * Puts one SQL statement behind one interface with two back ends: on SQLite a shared SqliteCursor
 * on the engine's handle, and elsewhere a forward-only QSqlQuery whose "?" placeholders are
 * renamed so that values bind by name. The constructor prepares once and keeps any failure in
 * m_prepareError, which every later exec returns. exec checks the number of values and passes each
 * one through Database::bindable before running. next(), value(), text() and the column methods go
 * to whichever back end exists, and m_error holds the latest prepare, run or fetch failure.
 */
#include "Statement.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

#include "Conversions.h"
#include "Database.h"
#include "SqliteConnection.h"
#include "SqliteCursor.h"

namespace vespo {

namespace {

// The "?" of a statement outside quoted literals and identifiers, each given a name
// of its own (":v0", ":v1", ...): values are then bound by those names, which the
// driver keeps ready, instead of by position, for which Qt formats a name anew for
// every value bound.
QString namePlaceholders(const QString& sql, QStringList* names)
{
    QString named;
    named.reserve(sql.size() + 8);
    QChar quote;
    // For example, SELECT * FROM T WHERE A=? AND B='?' becomes SELECT * FROM T WHERE A=:v0 AND
    // B='?', and names holds only :v0.
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
            // An opening bracket is ended by a closing bracket; a quote is ended by the same quote
            // character.
            quote = c == QLatin1Char('[') ? QLatin1Char(']') : c;
        } else if (c == QLatin1Char('?')) {
            const QString name = QStringLiteral(":v") + QString::number(names->size());
            *names << name;
            named += name;
            continue;
        }
        named += c;
    }
    return named;
}

} // namespace

Statement::Statement()
    : m_prepareError(DbError{QString(), QStringLiteral("Istruzione non preparata")}), m_error(m_prepareError)
{
}

Statement::Statement(const Database& db, const QString& sql) : m_db(&db)
{
    // Whether Database::sqlite() gives a connection fixes the back end for the statement's whole
    // life. On that path m_placeholders stays empty, and parameterCount() gives the expected
    // number of values instead.
    if (SqliteConnection* connection = db.sqlite()) {
        m_direct = std::make_shared<SqliteCursor>(*connection, sql);
        m_prepareError = m_direct->prepareError();
        m_error = m_prepareError;
        return;
    }
    m_query = QSqlQuery(db.handle());
    m_query.setForwardOnly(true);
    const QString named = namePlaceholders(sql, &m_placeholders);
    if (!m_query.prepare(named))
        m_prepareError = toDbError(m_query.lastError());
    m_error = m_prepareError;
}

Statement::Statement(const Database& db, DbError error)
    : m_db(&db), m_prepareError(std::move(error)), m_error(m_prepareError)
{
}

bool Statement::exec(const QVariantList& params)
{
    if (m_prepareError) {
        m_error = m_prepareError;
        return false;
    }
    // A value left out would silently keep the one bound by the previous run.
    const qsizetype expected = m_direct ? m_direct->parameterCount() : m_placeholders.size();
    if (params.size() != expected) {
        m_error = DbError{
            QString(),
            QStringLiteral("Numero di valori errato: %1 attesi, %2 dati").arg(expected).arg(params.size())};
        return false;
    }
    // Both back ends receive the values after Database::bindable, so both bind the same stored
    // form.
    if (m_direct) {
        QVariantList values;
        values.reserve(params.size());
        for (const QVariant& value : params)
            values << m_db->bindable(value);
        m_error = m_direct->exec(values);
        return !m_error;
    }
    for (qsizetype i = 0; i < params.size(); ++i)
        m_query.bindValue(m_placeholders[i], m_db->bindable(params[i]));
    if (!m_query.exec()) {
        m_error = toDbError(m_query.lastError());
        return false;
    }
    // A success clears the error of an earlier run, so that ok() reports this run.
    m_error.reset();
    return true;
}

bool Statement::next()
{
    if (m_direct)
        return m_direct->next(&m_error);
    if (m_query.next())
        return true;
    // QSqlQuery::next() returns false both at the end and on a failure. Only a set lastError marks
    // a failure, and a plain end leaves m_error as it was.
    if (const QSqlError error = m_query.lastError(); error.type() != QSqlError::NoError)
        m_error = toDbError(error);
    return false;
}

void Statement::finish()
{
    if (m_direct)
        m_direct->finish();
    else
        m_query.finish();
}

int Statement::indexOf(const QString& column) const
{
    return m_direct ? m_direct->columnIndex(column) : m_query.record().indexOf(column);
}

QVariant Statement::value(int index) const
{
    return m_direct ? m_direct->value(index) : m_query.value(index);
}

QVariant Statement::value(const QString& column) const
{
    const int index = indexOf(column);
    return index < 0 ? QVariant() : value(index);
}

QString Statement::text(int index) const
{
    // Only texts of 7 or 8 characters go through conv::toText; any other stored text is returned
    // unchanged, without a QVariant.
    if (m_direct && m_direct->isText(index)) {
        QString text = m_direct->text(index);
        // conv::toText's reading of stored text: the zero time is no time.
        if (text.size() == 7 || text.size() == 8)
            return conv::toText(QVariant(std::move(text)));
        return text;
    }
    return conv::toText(value(index));
}

Statement::Cell Statement::cell(int index) const
{
    if (!m_direct)
        return {};
    switch (m_direct->storage(index)) {
    case SqliteCursor::Storage::Null:
        return {Cell::Kind::Null};
    case SqliteCursor::Storage::Integer:
        return {Cell::Kind::Integer, {}, m_direct->integer(index)};
    case SqliteCursor::Storage::Text:
        return {Cell::Kind::Text, m_direct->utf8(index)};
    // Float and blob storage also give Kind::Other.
    case SqliteCursor::Storage::Other:
        break;
    }
    return {};
}

QString Statement::text(const QString& column) const
{
    const int index = indexOf(column);
    // A missing column reads as conv::toText of a Null, the same as a Null cell.
    return index < 0 ? conv::toText(QVariant()) : text(index);
}

QDateTime Statement::date(const QString& column) const
{
    return conv::toDate(value(column));
}

int Statement::rowsAffected() const
{
    // After a failed run the count is 0, not the number the connection last reported for an
    // earlier write.
    if (m_error)
        return 0;
    return m_direct ? m_direct->changes() : m_query.numRowsAffected();
}

int Statement::columnCount() const
{
    return m_direct ? m_direct->columnCount() : m_query.record().count();
}

QString Statement::columnName(int index) const
{
    return m_direct ? m_direct->columnName(index) : m_query.record().fieldName(index);
}

QMetaType Statement::columnType(int index) const
{
    return m_direct ? m_direct->columnType(index) : m_query.record().field(index).metaType();
}

} // namespace vespo
