/*
 * Fills the two start-up hooks that hand work to the shared data folder and to the negative-answer
 * refresh.
 */
#include "Bootstrap.h"

#include "NegativeAnswerRefresh.h"
#include "SharedDataFolder.h"

namespace vespo {

Startup::Hooks Bootstrap::hooks(Dialogs& dialogs)
{
    Startup::Hooks hooks;
    hooks.afterUpgrades = [&dialogs](Database&, const RunSettings& settings) {
        // A non-empty string from prepare is an error and is shown as a plain message; the hook
        // returns nothing, so no failure is reported back.
        const QString error = SharedDataFolder::fromEnvironment().prepare(settings);
        if (!error.isEmpty())
            dialogs.message(error, programTitle(), Icon::None);
    };
    hooks.refreshNegativeAnswers = [](Database& db) { NegativeAnswerRefresh(db).run(); };
    return hooks;
}

} // namespace vespo
