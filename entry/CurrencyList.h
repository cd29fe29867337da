#pragma once

#include <QList>
#include <QString>

namespace vespo {

class Database;

// The currencies of T_DIVISE for the currency picker, by description.
class CurrencyList
{
  public:
    struct Currency
    {
        QString description; // "Valuta"
        QString code;        // "Cod"
    };

    explicit CurrencyList(const Database& db) : m_db(db) {}

    QList<Currency> rows() const;

  private:
    const Database& m_db;
};

} // namespace vespo
