#include "Statement.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

#include "Conversions.h"
#include "Database.h"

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
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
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

Statement::Statement(const Database& db, const QString& sql) : m_db(&db), m_query(db.handle())
{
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
    if (params.size() != m_placeholders.size()) {
        m_error = DbError{QString(), QStringLiteral("Numero di valori errato: %1 attesi, %2 dati")
                                         .arg(m_placeholders.size())
                                         .arg(params.size())};
        return false;
    }
    for (qsizetype i = 0; i < params.size(); ++i)
        m_query.bindValue(m_placeholders[i], m_db->bindable(params[i]));
    if (!m_query.exec()) {
        m_error = toDbError(m_query.lastError());
        return false;
    }
    m_error.reset();
    return true;
}

bool Statement::next()
{
    if (m_query.next())
        return true;
    if (const QSqlError error = m_query.lastError(); error.type() != QSqlError::NoError)
        m_error = toDbError(error);
    return false;
}

QVariant Statement::value(const QString& column) const
{
    const int index = m_query.record().indexOf(column);
    return index < 0 ? QVariant() : m_query.value(index);
}

QString Statement::text(const QString& column) const
{
    return conv::toText(value(column));
}

QDateTime Statement::date(const QString& column) const
{
    return conv::toDate(value(column));
}

int Statement::rowsAffected() const
{
    return m_error ? 0 : m_query.numRowsAffected();
}

int Statement::columnCount() const
{
    return m_query.record().count();
}

QString Statement::columnName(int index) const
{
    return m_query.record().fieldName(index);
}

QMetaType Statement::columnType(int index) const
{
    return m_query.record().field(index).metaType();
}

} // namespace vespo
