#pragma once

#include <QDialog>

#include "Database.h"
#include "Dialogs.h"

class QFrame;
class QLabel;
class QLineEdit;
class QWidget;

namespace vespo {

// "Dettaglio Diagnostico": the last receipt stored for the selected request,
// read-only, or the no-receipt text when there is none to show.
class FDIAdett : public QDialog
{
    Q_OBJECT
  public:
    // code: the selected request (may be empty); subjectLine: the detail's subject/operation line.
    FDIAdett(const Database& db, Dialogs& dialogs, const QString& code, const QString& subjectLine,
             QWidget* parent = nullptr);

  private:
    QLineEdit* field(const char* name);

    QWidget* m_fields = nullptr;
    QFrame* m_none = nullptr;
};

} // namespace vespo
