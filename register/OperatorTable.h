#pragma once

#include <optional>

#include <QString>

#include "Database.h"

namespace vespo {

// The financial operators that receive requests: rows "CDF" of the settings
// store, code = fiscal code or VAT number, description = company name.
class OperatorTable
{
  public:
    explicit OperatorTable(Database& db) : m_db(db) {}

    // The list's query: columns "Codice Fiscale" and "Ragione Sociale", by company name.
    QString listQuery() const;
    QVariantList listParams() const { return {type()}; }

    // What keeps an operator from being stored: a blank code or a blank name.
    enum class Invalid
    {
        MissingCode,
        MissingName
    };
    static std::optional<Invalid> check(const QString& code, const QString& name);

    // Stores code and name trimmed and in upper case (an existing code gets the new
    // name); the stored code and name.
    std::optional<DbError> save(QString& code, QString& name);
    std::optional<DbError> remove(const QString& code);

    static QString type() { return QStringLiteral("CDF"); }

  private:
    Database& m_db;
};

} // namespace vespo
