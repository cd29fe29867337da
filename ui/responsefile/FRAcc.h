#pragma once

#include <QDialog>

#include "Database.h"
#include "Dialogs.h"
#include "MergedResponses.h"
#include "RunSettings.h"

class QLabel;
class QLineEdit;

namespace vespo {

class GridView;

// "Riepilogo Risposte Accorpate": the merged files BASE_CSR describes (`LVacc`),
// the number of requests `TR` and of files `TF`, the folder `SalvaDir` with its
// browse button `TrovaDir`, and `Crea`, which writes the files and closes.
class FRAcc : public QDialog
{
    Q_OBJECT
  public:
    FRAcc(const RunSettings& settings, Database& db, Dialogs& dialogs, MergedResponses::Attach attach,
          QWidget* parent = nullptr);

    // TrovaDir: false when the user cancelled.
    bool browse();
    // Crea: the files, the completion message, then the screen closes.
    void create();

  private:
    const RunSettings& m_settings;
    Database& m_db;
    Dialogs& m_dialogs;
    MergedResponses::Attach m_attach;
    GridView* m_list = nullptr;
    QLineEdit* m_folder = nullptr;
    QLineEdit* m_addresses[3] = {};
};

} // namespace vespo
