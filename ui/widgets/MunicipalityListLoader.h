#pragma once

#include <QObject>
#include <QPointer>

#include "MunicipalityDirectory.h"
#include "NameListModel.h"

class QWidget;

namespace vespo {

class MunicipalityCombo;

// The list of municipalities shared by the combos com(1) to com(4): loaded at
// most once, on the first drop-down of any of them, behind the wait window
// "Caricamento Tabella Comuni in corso....": the names are read in one query and
// handed to the model in a few batches, the interface processing pending events
// between them.
class MunicipalityListLoader : public QObject
{
    Q_OBJECT
  public:
    MunicipalityListLoader(MunicipalityDirectory directory, QWidget* window, QObject* parent = nullptr);

    // Gives the combo the shared list and loads it on the combo's first drop-down.
    void attach(MunicipalityCombo* combo);

    bool loaded() const { return m_loaded; }
    void ensureLoaded();
    NameListModel* model() const { return m_model; }

  signals:
    // After each batch of rows, with the rows so far and the total.
    void progress(int done, int total);

  private:
    MunicipalityDirectory m_directory;
    QPointer<QWidget> m_window;
    NameListModel* m_model;
    bool m_loaded = false;
    bool m_loading = false;
};

} // namespace vespo
