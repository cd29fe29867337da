#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "Database.h"
#include "Dialogs.h"
#include "SettingsStore.h"

namespace vespo {

// One named upgrade step. It decides itself whether it has anything to do (a "CFG"
// flag, a missing table or a code of an earlier version); an error it returns
// stops start-up, the failures it only reports do not.
struct UpgradeStep
{
    // What the steps work on.
    struct Context
    {
        Database& db;
        Dialogs& dialogs;
        SettingsStore& settings;
        bool localMode = false;
        QString currencyFile;
        bool ar4Ran = false; // set by the AR4 step when it ran on this start

        // A failed statement of a step that does not stop start-up: shown, and the start goes on.
        void reportStepError(const QString& step, const QString& number, const QString& text) const;
    };

    QString name;
    std::optional<DbError> (*run)(Context& context);
    // A step whose failure stops start-up (it reports nothing itself). The leading
    // steps of this kind run as one unit where the engine allows it.
    bool stopsStartup = false;

    // Every step, in the order they run.
    static const QList<UpgradeStep>& all();
};

} // namespace vespo
