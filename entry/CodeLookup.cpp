/*
 * Translates between codes and descriptions of six code tables. tableOf and modeOf turn the
 * screens' text keys into enums, and tableName gives the physical table. lookup builds one bound
 * query that matches the given column without regard to case and returns the other column of the
 * first row. The text overload gives empty text when the key or the mode is unknown.
 */
#include "CodeLookup.h"

#include "Database.h"

namespace vespo {

std::optional<CodeLookup::Table> CodeLookup::tableOf(const QString& key)
{
    static const std::pair<const char*, Table> keys[] = {
        {"INDAGINI", Table::Indagini}, {"OPE", Table::Ope},   {"RAP", Table::Rap},
        {"COL", Table::Col},           {"RAMO", Table::Ramo}, {"STATO", Table::Stato}};
    // Exact, case-sensitive match: "ope" finds no table.
    for (const auto& [name, table] : keys)
        if (key == QLatin1String(name))
            return table;
    return std::nullopt;
}

QString CodeLookup::tableName(Table table)
{
    switch (table) {
    case Table::Indagini:
        return QStringLiteral("T_INDAGINI");
    case Table::Ope:
        return QStringLiteral("T_OPE");
    case Table::Rap:
        return QStringLiteral("T_TRAP");
    case Table::Col:
        return QStringLiteral("T_TCOL");
    case Table::Ramo:
        return QStringLiteral("T_RAMO");
    case Table::Stato:
        return QStringLiteral("T_STATO");
    }
    return {};
}

std::optional<CodeLookup::Mode> CodeLookup::modeOf(const QString& mode)
{
    // Only these exact letters count: "c" or "d" give nothing.
    if (mode.isEmpty() || mode == QLatin1String("C"))
        return Mode::Code;
    if (mode == QLatin1String("D"))
        return Mode::Description;
    return std::nullopt;
}

QString CodeLookup::lookup(Table table, const QString& value, Mode mode) const
{
    if (value.isEmpty())
        return {};
    // Compared without regard to case, as the databases of earlier versions did.
    const bool byCode = mode == Mode::Code;
    // Mode Code matches COD and returns DES; Description matches DES and returns COD. A failed
    // query and a missing row both give empty text.
    const QString sql = QStringLiteral("SELECT COD, DES FROM %1 WHERE UPPER(%2) = UPPER(?)")
                            .arg(tableName(table), byCode ? QStringLiteral("COD") : QStringLiteral("DES"));
    Query q = m_db.query(sql, {value});
    if (!q.ok() || !q.next())
        return {};
    return q.text(byCode ? QStringLiteral("DES") : QStringLiteral("COD"));
}

QString CodeLookup::lookup(const QString& key, const QString& value, const QString& mode) const
{
    const auto table = tableOf(key);
    const auto m = modeOf(mode);
    if (!table || !m)
        return {};
    return lookup(*table, value, *m);
}

} // namespace vespo
