#pragma once

#include <memory>
#include <optional>

#include "Database.h"
#include "RegistrySource.h"

namespace vespo {

// An open connection to the customer registry, for one cross-check: each look-up
// is an indexed query with the codes bound, so customers added since the last
// check are seen and no registry rows are held between look-ups.
class CustomerRegistry
{
  public:
    struct Subject
    {
        QString fiscalCode;
        QString vatNumber;
        QString operatorCode; // the request's financial operator
    };

    static std::unique_ptr<CustomerRegistry> open(const RegistrySource& source, DbError* error);

    // Whether the subject is a customer: in the sibling registry a row with its
    // codice fiscale held by the request's financial operator; in the external one
    // a row with its codice fiscale or its VAT number. A subject without a code to
    // look for is not one. Empty on a failed query, whose error() then tells why.
    std::optional<bool> contains(const Subject& subject);
    // Whether the subject has a code this registry looks for.
    bool searchable(const Subject& subject) const;
    const std::optional<DbError>& error() const { return m_error; }

  private:
    CustomerRegistry(RegistrySource source, std::unique_ptr<Database> db);
    Statement& statement(bool byCode, bool byVat);

    RegistrySource m_source;
    std::unique_ptr<Database> m_db;
    // Prepared at their first use; destroyed before the connection.
    std::optional<Statement> m_byCode, m_byVat, m_byBoth;
    std::optional<DbError> m_error;
};

} // namespace vespo
