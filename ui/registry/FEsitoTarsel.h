#pragma once

#include <functional>

#include <QDialog>

#include "Dialogs.h"
#include "RegistryCheck.h"

class QLineEdit;

namespace vespo {

// The results of a registry cross-check (modal): the requests checked, found and
// not found, and the button that creates the negative responses of the requests
// marked "RN", merged or one file each.
class FEsitoTarsel : public QDialog
{
    Q_OBJECT
  public:
    struct Actions
    {
        std::function<bool()> marksActive;
        std::function<void()> merge;       // ImpostaACC
        std::function<void()> singleFiles; // CreaRisNegative
    };

    enum class Field
    {
        Total,
        Found,
        NotFound,
        WithoutCodes,
        Create,
        CreatePicture,
        Close
    };

    FEsitoTarsel(const RegistryCheck::Result& result, Dialogs& dialogs, Actions actions,
                 QWidget* parent = nullptr);

    QWidget* field(Field f) const;

    // "   Crea Risposte Negative " (and the picture beside it).
    void createResponses();

  private:
    Dialogs& m_dialogs;
    Actions m_actions;
    QList<QWidget*> m_fields;
};

} // namespace vespo
