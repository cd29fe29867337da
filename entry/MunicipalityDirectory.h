#pragma once

#include <optional>

#include <QString>
#include <QStringList>

namespace vespo {

class Database;

// The municipalities of T_COMUNI: the names for the municipality lists and the
// postcode and province of a name.
class MunicipalityDirectory
{
  public:
    struct Municipality
    {
        QString name;
        QString postcode;
        QString province;
    };

    explicit MunicipalityDirectory(const Database& db) : m_db(db) {}

    // Every name in alphabetical order.
    QStringList names() const;
    // The municipality of that name (case ignored), or nothing.
    std::optional<Municipality> find(const QString& name) const;

  private:
    const Database& m_db;
};

} // namespace vespo
