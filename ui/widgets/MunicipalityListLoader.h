#pragma once

#include <QObject>
#include <QPointer>

#include "MunicipalityDirectory.h"

class QStringListModel;
class QWidget;

namespace vespo {

class MunicipalityCombo;

// The list of municipalities shared by the combos com(1) to com(4): loaded at
// most once, on the first drop-down of any of them, behind the wait window
// "Caricamento Tabella Comuni in corso....", the interface processing pending
// events between rows.
class MunicipalityListLoader : public QObject
{
    Q_OBJECT
  public:
    MunicipalityListLoader(MunicipalityDirectory directory, QWidget* window, QObject* parent = nullptr);

    // Gives the combo the shared list and loads it on the combo's first drop-down.
    void attach(MunicipalityCombo* combo);

    bool loaded() const { return m_loaded; }
    void ensureLoaded();
    QStringListModel* model() const { return m_model; }

  signals:
    // After each row, with the rows so far and the total.
    void progress(int done, int total);

  private:
    MunicipalityDirectory m_directory;
    QPointer<QWidget> m_window;
    QStringListModel* m_model;
    bool m_loaded = false;
    bool m_loading = false;
};

} // namespace vespo
