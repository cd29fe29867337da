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
    UpgradeContext context{m_db, m_dialogs, m_settings, m_localMode, m_currencyFile};
    for (const UpgradeStep& step : UpgradeStep::all()) {
        outcome.fatal = step.run(context);
        outcome.ar4Ran = context.ar4Ran;
        if (outcome.fatal)
            break;
    }
    return outcome;
}

} // namespace vespo
