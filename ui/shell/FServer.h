#pragma once

#include <QDialog>
#include <QPointer>

#include "Dialogs.h"
#include "RunSettings.h"

class QLineEdit;

namespace vespo {

class HelpViewer;

// "Collegamento a Server": asks in server mode for the server that holds the
// shared attachments folder V2ALLEGATI and records it in the configuration.
class FServer : public QDialog
{
    Q_OBJECT
  public:
    FServer(RunSettings& settings, Dialogs& dialogs, QWidget* parent = nullptr);

    void registerName();

  private:
    RunSettings& m_settings;
    Dialogs& m_dialogs;
    QLineEdit* m_name;
    QPointer<HelpViewer> m_help;
};

} // namespace vespo
