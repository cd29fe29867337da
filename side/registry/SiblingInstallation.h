#pragma once

#include <optional>

#include <QString>

#include "DbError.h"
#include "RunSettings.h"
#include "SettingsStore.h"

namespace vespo {

// The sibling program whose customer registry the cross-check reads (Tarsel, or
// Omnel, which keeps the same table), as its folder and configuration files tell:
// found by FExtra, confirmed with a test connection and kept in the settings
// store under "CFG" ("DIR" the connection, "TPI", "DTB", "PGM", "TD1", "TD2").
struct SiblingInstallation
{
    enum class Program
    {
        Tarsel,
        Omnel
    };

    QString folder;
    Program program = Program::Tarsel;
    QString typeLetter; // "S" client/server, anything else single-user

    // The letters of the sibling configuration's key "Tarsel" and of "TD2".
    static QString tarselLetter() { return QStringLiteral("T"); }
    static QString omnelLetter() { return QStringLiteral("O"); }

    bool clientServer() const { return typeLetter == QLatin1String("S"); }
    QString programLetter() const { return program == Program::Omnel ? omnelLetter() : tarselLetter(); }
    QString typeText() const;
    QString databaseText() const;
    // The connection to the sibling's database: its Jet file through the MDBTools
    // driver, or its data source with this program's server user and password.
    QString connection(const Configuration& config) const;

    // The sibling folder beside the program's: "VESPOV2" in the program folder
    // replaced by "OMNELV3" (taken when its configuration names Omnel), then by
    // "TARSEL". Empty when neither holds files.
    static QString detect(const QString& programFolder);
    // The folder check: the sibling installed in the folder, or empty when its
    // "configurazione_tarsel.ini" is missing.
    static std::optional<SiblingInstallation> inspect(const QString& folder);

    // Opens the connection as a test and, when it opens, stores the configuration.
    std::optional<DbError> confirm(const Configuration& config, SettingsStore& store) const;

    // The stored configuration, as FExtra shows it.
    struct Stored
    {
        QString connection, typeText, databaseText, folder, typeLetter, programLetter;
    };
    static Stored stored(const SettingsStore& store);

    static QString notFoundFolder() { return QStringLiteral("Non trovata"); }
    static QString notFoundDatabase() { return QStringLiteral("Non trovato"); }
};

} // namespace vespo
