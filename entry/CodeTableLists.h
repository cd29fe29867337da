#pragma once

#include <QStringList>

namespace vespo {

class Database;
class DebugLog;

// The descriptions of the code tables for the lists of the response workspace,
// each in alphabetical order. The lists hold descriptions only; the code of a
// chosen description is found again through the code lookup.
class CodeTableLists
{
  public:
    struct Lists
    {
        QStringList accountTypes;  // T_TRAP, for cmb(2)
        QStringList branches;      // T_RAMO, for cmb(7)
        QStringList movementTypes; // T_INDAGINI, for cmb(3) and cmb(6)
        QStringList linkTypes;     // T_TCOL, for cmb(5)
        QStringList states;        // T_STATO, for sta(1) to sta(4)
    };

    CodeTableLists(const Database& db, const DebugLog& log) : m_db(db), m_log(log) {}

    // Reads the five tables, logging a line before and after each.
    Lists load() const;

  private:
    QStringList descriptions(const QString& table, const QString& logLine) const;

    const Database& m_db;
    const DebugLog& m_log;
};

} // namespace vespo
