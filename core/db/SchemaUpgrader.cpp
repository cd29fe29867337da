#include "SchemaUpgrader.h"

#include "DatabaseLock.h"
#include "UpgradeStep.h"

namespace vespo {

SchemaUpgrader::SchemaUpgrader(Database& db, Dialogs& dialogs, bool localMode, QString currencyFile)
    : m_db(db), m_dialogs(dialogs), m_settings(db), m_localMode(localMode),
      m_currencyFile(std::move(currencyFile))
{
}

SchemaUpgrader::Outcome SchemaUpgrader::run()
{
    Outcome outcome;
    // Workstations that start together run the steps one after the other: the later
    // ones find the flags set and the columns there.
    DatabaseLock lock(m_db, DatabaseLock::schemaLock());
    if ((outcome.fatal = lock.error()))
        return outcome;
    UpgradeStep::Context context{m_db, m_dialogs, m_settings, m_localMode, m_currencyFile};
    // The steps that stop start-up when they fail run in one transaction where the
    // engine can undo tables and columns: a database that is not one of this
    // program's (an empty file) is left as it was, not half upgraded. The steps that
    // report their own failures and go on run after its commit, each on its own.
    std::optional<Transaction> unit;
    if (m_db.dialect().transactionalDdl()) {
        unit.emplace(m_db);
        if ((outcome.fatal = unit->error()))
            return outcome;
    }
    for (const UpgradeStep& step : UpgradeStep::all()) {
        if (unit && !step.stopsStartup) {
            if ((outcome.fatal = unit->commit()))
                return outcome;
            unit.reset();
        }
        outcome.fatal = step.run(context);
        outcome.ar4Ran = context.ar4Ran;
        if (outcome.fatal)
            break;
    }
    return outcome;
}

} // namespace vespo
