#pragma once

#include <QStringList>

#include "Database.h"
#include "Dialogs.h"
#include "ResponseCheck.h"
#include "RunSettings.h"

namespace vespo {

// Before responses are written: checks them and, when something is found, lists
// every problem in one window (through the dialogs) with the choice to fix them
// first or to write anyway.
class ResponseReview
{
  public:
    ResponseReview(const Database& db, Dialogs& dialogs, const RunSettings& settings);

    // True to go on writing: nothing found, or the user chose to write anyway.
    bool approve(const QStringList& codes, ResponseWriter::Form form);
    // The same for the requests that BASE_CSR lists for merged files.
    bool approveMerged();

    const ResponseCheck::Result& result() const { return m_result; }

    static QString title() { return QStringLiteral("Controllo della risposta"); }
    static QString goOnText() { return QStringLiteral("Scrivi comunque"); }
    static QString stopText() { return QStringLiteral("Correggi prima"); }
    static QStringList headers();
    static QString summary(const ResponseCheck::Result& result);
    static QStringList row(const ResponseProblem& problem);

  private:
    const Database& m_db;
    Dialogs& m_dialogs;
    const RunSettings& m_settings;
    ResponseCheck::Result m_result;
};

} // namespace vespo
