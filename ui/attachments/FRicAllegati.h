#pragma once

#include <QDialog>

#include "Database.h"
#include "Dialogs.h"
#include "RunSettings.h"

class QButtonGroup;
class QLineEdit;

namespace vespo {

// "Configurazione Gestione Allegati": how files are attached when requests are
// loaded (OP1), responses written (OP2) and receipts loaded (OP3). However it
// closes, the run-time policy is read again from the settings store.
class FRicAllegati : public QDialog
{
    Q_OBJECT
  public:
    FRicAllegati(RunSettings& settings, Database& db, Dialogs& dialogs, QWidget* parent = nullptr);

    void confirm();
    void done(int result) override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    AttachmentPolicy chosen() const;

    RunSettings& m_settings;
    Database& m_db;
    Dialogs& m_dialogs;
    QButtonGroup* m_rows[AttachmentPolicy::operationCount];
};

} // namespace vespo
