#pragma once

#include <QDialog>

#include "Database.h"
#include "Dialogs.h"
#include "ReceiptLoader.h"
#include "RunSettings.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace vespo {

// "Carica Ricevute Diagnostico": chooses receipt files, loads them through the
// ReceiptLoader and shows the loading's four counters. One loading per opening.
class FDIA : public QDialog
{
    Q_OBJECT
  public:
    FDIA(const RunSettings& settings, Database& db, Dialogs& dialogs, QWidget* parent = nullptr);

    // Closed with "Chiudi" after a loading that updated at least one request: the
    // caller shows the list of the closed requests.
    bool showClosedList() const { return m_showClosed; }
    const ReceiptLoader::Counters& counters() const { return m_counters; }

  public Q_SLOTS:
    void loadReceipts(); // "Carica"

  private:
    QLineEdit* counterField(const char* name);

    const RunSettings& m_settings;
    Database& m_db;
    Dialogs& m_dialogs;
    ReceiptLoader::Counters m_counters;
    bool m_showClosed = false;

    QCheckBox* m_attach = nullptr;
    QPushButton* m_load = nullptr;
    QToolButton* m_loadPicture = nullptr;
    QGroupBox* m_result = nullptr;
    QLineEdit* m_fields[4] = {};
};

} // namespace vespo
