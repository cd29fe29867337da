#pragma once

#include <optional>

#include <QString>

namespace vespo {

class Database;

// Code to description and back over the code tables T_INDAGINI, T_OPE, T_TRAP,
// T_TCOL, T_RAMO and T_STATO. Values are bound, so a description with an
// apostrophe ("COSTA D'AVORIO") is found like any other.
class CodeLookup
{
  public:
    enum class Table
    {
        Indagini,
        Ope,
        Rap,
        Col,
        Ramo,
        Stato
    };
    enum class Mode
    {
        Code,
        Description
    };

    explicit CodeLookup(const Database& db) : m_db(db) {}

    // The code table key as the screens name it: "INDAGINI", "OPE", "RAP", "COL", "RAMO", "STATO".
    static std::optional<Table> tableOf(const QString& key);
    static QString tableName(Table table);
    // "C" or empty: the value is a code; "D": the value is a description.
    static std::optional<Mode> modeOf(const QString& mode);

    // Mode Code gives the description of a code, mode Description the code of a
    // description. An empty value or no matching row gives empty text.
    QString lookup(Table table, const QString& value, Mode mode) const;
    QString lookup(const QString& key, const QString& value, const QString& mode) const;

    QString description(Table table, const QString& code) const { return lookup(table, code, Mode::Code); }
    QString code(Table table, const QString& description) const
    {
        return lookup(table, description, Mode::Description);
    }

  private:
    const Database& m_db;
};

} // namespace vespo
