#pragma once

#include <QDialog>

#include "Database.h"
#include "Dialogs.h"
#include "OperatorTable.h"
#include "SessionState.h"

class QLineEdit;

namespace vespo {

class GridView;

// "Selezione Indagini per Codice Fiscale Operatore": the table of the financial
// operators that receive requests, and the choice of the operator filter.
// Opening clears the filter in force; "SELEZIONA INDAGINI" sets a new one.
class FTabCF : public QDialog
{
    Q_OBJECT
  public:
    FTabCF(Database& db, Dialogs& dialogs, SessionState& session, QWidget* parent = nullptr);

    void fillList();
    void add();
    void save();
    void remove();
    void selectRequests();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void copySelectedRow();

    Database& m_db;
    Dialogs& m_dialogs;
    SessionState& m_session;
    OperatorTable m_operators;
    GridView* m_grid = nullptr;
    QLineEdit* m_code = nullptr;
    QLineEdit* m_name = nullptr;
};

} // namespace vespo
