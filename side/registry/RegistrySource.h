#pragma once

#include <optional>

#include <QString>

#include "RunSettings.h"
#include "SettingsStore.h"

namespace vespo {

// Where the customer registry of the cross-check is and how a subject is looked up
// in it: the sibling program's table CANA (codice fiscale and the holding financial
// operator), or an external table named in the configuration (codice fiscale and
// VAT number). Table and column names are taken only as plain identifiers, so they
// can stand in a statement; the values looked up are always bound.
struct RegistrySource
{
    enum class Kind
    {
        Sibling,
        External
    };

    Kind kind = Kind::Sibling;
    QString connection; // as configured and shown in messages (passwords masked there)
    QString odbc;       // what the ODBC driver is given
    QString table;
    QString codeColumn;     // codice fiscale
    QString vatColumn;      // VAT number; empty in the sibling registry
    QString operatorColumn; // the financial operator holding the customer; empty in the external one

    // The value of PC that selects the external registry (case ignored).
    static QString externalMode() { return QStringLiteral("E"); }

    // The registry the configuration names: the external one when PC says so,
    // otherwise the sibling's from the stored "CFG"/"DIR" (not configured when empty).
    static struct RegistryLoad load(const Configuration& config, const SettingsStore& store);
    static struct RegistryLoad external(const Configuration& config);
    static RegistrySource sibling(const QString& storedConnection);

    // Letters, digits and '_', not starting with a digit, optionally one schema before a dot.
    static bool isPlainIdentifier(const QString& name);
    // A stored sibling string in the driver's form: the Jet provider string of earlier
    // installations becomes the MDBTools driver on the same file.
    static QString odbcOf(const QString& storedConnection);
};

// The registry a configuration names.
struct RegistryLoad
{
    std::optional<RegistrySource> source; // empty: not configured, or refused
    QString problem;                      // why the configuration is refused
};

} // namespace vespo
