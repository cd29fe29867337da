#pragma once

#include <functional>

#include "Database.h"
#include "Dialogs.h"
#include "RunSettings.h"

class QDialog;
class QWidget;

namespace vespo {

class FMain;
class NegativeResponseCommands;

// The registry cross-check as the workspace button runs it (ControllaAnaTarsel):
// the marks "OK" and "RN" on the rows of the request list, the marks-active flag,
// the results screen, and FExtra when the sibling registry is not configured yet.
class RegistryCheckCommand
{
  public:
    RegistryCheckCommand(const RunSettings& settings, Database& db, Dialogs& dialogs, FMain& main,
                         NegativeResponseCommands& negatives, QWidget* parent);

    void run();
    // "Configura Controllo Anagrafiche TARSEL": FExtra, modal.
    void configure();

    // Shows a modal screen (FExtra, FEsitoTarsel) and returns when it closes; tests
    // put their own here to work the screen.
    std::function<void(QDialog&)> showScreen;

  private:
    const RunSettings& m_settings;
    Database& m_db;
    Dialogs& m_dialogs;
    FMain& m_main;
    NegativeResponseCommands& m_negatives;
    QWidget* m_parent;
};

} // namespace vespo
