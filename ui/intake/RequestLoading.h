#pragma once

#include <functional>

#include <QList>

#include "Database.h"
#include "Dialogs.h"
#include "PecFetch.h"
#include "RequestLoader.h"
#include "RunSettings.h"

class QWidget;

namespace vespo {

// "Carica Nuova Indagine": the choice of the request files (XML, signed, saved
// mail messages), the attach decision and the loading itself, with the wait window
// advancing file by file; "Scarica da PEC": the same from the certified mailbox.
class RequestLoading
{
  public:
    static QList<RequestLoader::FileResult> run(QWidget* parent, RunSettings& settings, Database& db,
                                                Dialogs& dialogs, std::function<void()> rebuildList);
    static PecFetch::Result fetchMailbox(QWidget* parent, RunSettings& settings, Database& db,
                                         Dialogs& dialogs, std::function<void()> rebuildList);
};

} // namespace vespo
