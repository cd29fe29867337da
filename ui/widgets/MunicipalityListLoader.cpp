#include "MunicipalityListLoader.h"

#include <QStringListModel>

#include "FWait.h"
#include "MunicipalityCombo.h"

namespace vespo {

MunicipalityListLoader::MunicipalityListLoader(MunicipalityDirectory directory, QWidget* window,
                                               QObject* parent)
    : QObject(parent), m_directory(std::move(directory)), m_window(window),
      m_model(new QStringListModel(this))
{
}

void MunicipalityListLoader::attach(MunicipalityCombo* combo)
{
    combo->setModel(m_model);
    connect(combo, &MunicipalityCombo::dropDownRequested, this, &MunicipalityListLoader::ensureLoaded);
}

void MunicipalityListLoader::ensureLoaded()
{
    if (m_loaded || m_loading)
        return;
    m_loading = true;
    FWait wait(m_window);
    wait.setText(QStringLiteral("Caricamento Tabella Comuni in corso...."));
    wait.show();
    const QStringList names = m_directory.names();
    const int total = int(names.size());
    wait.setMaximum(total);
    wait.setValue(0);
    for (int row = 0; row < total; ++row) {
        m_model->insertRows(row, 1);
        m_model->setData(m_model->index(row), names[row]);
        emit progress(row + 1, total);
        wait.setValue(row + 1);
    }
    wait.close();
    m_loaded = true;
    m_loading = false;
}

} // namespace vespo
