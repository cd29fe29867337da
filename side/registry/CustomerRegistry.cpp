/*
 * Looks subjects up in a registry table over a foreign ODBC connection. open connects, and
 * contains decides whether a subject is present. contains first applies searchable, then picks one
 * of three statements according to which codes the subject has, binds the codes and tells whether
 * any row came back. A failed query keeps its error for error(). Each statement is prepared on
 * first use and then reused.
 */
#include "CustomerRegistry.h"

namespace vespo {

CustomerRegistry::CustomerRegistry(RegistrySource source, std::unique_ptr<Database> db)
    : m_source(std::move(source)), m_db(std::move(db))
{
}

std::unique_ptr<CustomerRegistry> CustomerRegistry::open(const RegistrySource& source, DbError* error)
{
    auto db = Database::openForeignOdbc(source.odbc, error);
    if (!db)
        return nullptr;
    return std::unique_ptr<CustomerRegistry>(new CustomerRegistry(source, std::move(db)));
}

bool CustomerRegistry::searchable(const Subject& subject) const
{
    const bool code = !m_source.codeColumn.isEmpty() && !subject.fiscalCode.trimmed().isEmpty();
    const bool vat = !m_source.vatColumn.isEmpty() && !subject.vatNumber.trimmed().isEmpty();
    return code || vat;
}

Statement& CustomerRegistry::statement(bool byCode, bool byVat)
{
    // There is one slot per combination of codes, so each SQL text is prepared at most once per
    // registry.
    std::optional<Statement>& slot = byCode && byVat ? m_byBoth : byCode ? m_byCode : m_byVat;
    if (!slot) {
        // The names passed RegistrySource's identifier check; the values are bound.
        const QString key = byCode ? m_source.codeColumn : m_source.vatColumn;
        QString sql = QStringLiteral("SELECT ") + key + QStringLiteral(" FROM ") + m_source.table +
                      QStringLiteral(" WHERE ");
        // With an operator column, the statement always matches code AND operator, whatever byVat
        // says. This matches the two values that contains binds in that case.
        if (!m_source.operatorColumn.isEmpty())
            sql += m_source.codeColumn + QStringLiteral(" = ? AND ") + m_source.operatorColumn +
                   QStringLiteral(" = ?");
        else if (byCode && byVat)
            sql += m_source.codeColumn + QStringLiteral(" = ? OR ") + m_source.vatColumn +
                   QStringLiteral(" = ?");
        else
            sql += key + QStringLiteral(" = ?");
        slot = m_db->prepare(sql);
    }
    return *slot;
}

std::optional<bool> CustomerRegistry::contains(const Subject& subject)
{
    if (!searchable(subject))
        return false;
    const QString code = subject.fiscalCode.trimmed();
    const QString vat = subject.vatNumber.trimmed();
    const bool byCode = !m_source.codeColumn.isEmpty() && !code.isEmpty();
    const bool byVat = !m_source.vatColumn.isEmpty() && !vat.isEmpty();
    QVariantList values;
    if (m_source.operatorColumn.isEmpty()) {
        if (byCode)
            values << code;
        if (byVat)
            values << vat;
    } else {
        // The values are bound in placeholder order: code, then operator.
        values << code << subject.operatorCode.trimmed();
    }
    Statement& s = statement(byCode, byVat);
    if (!s.exec(values)) {
        m_error = s.error();
        return std::nullopt;
    }
    // Only whether a first row exists matters; the selected column is never read.
    const bool found = s.next();
    if (!s.ok()) {
        m_error = s.error();
        return std::nullopt;
    }
    // The result is finished so that the statement can be run again for the next subject.
    s.finish();
    return found;
}

} // namespace vespo
