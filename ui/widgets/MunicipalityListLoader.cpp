#include "MunicipalityListLoader.h"

#include "FWait.h"
#include "MunicipalityCombo.h"
#include "NameListModel.h"

namespace vespo {

MunicipalityListLoader::MunicipalityListLoader(MunicipalityDirectory directory, QWidget* window,
                                               QObject* parent)
    : QObject(parent), m_directory(std::move(directory)), m_window(window), m_model(new NameListModel(this))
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
    // Two batches: the window is painted and the interface answers between them,
    // while the views see a handful of insertions instead of one per name. After
    // the last one the window closes: no pass of the event loop is spent on it.
    constexpr int batches = 2;
    const int batch = qMax(1, (total + batches - 1) / batches);
    for (int row = 0; row < total; row += batch) {
        const int done = qMin(total, row + batch);
        m_model->append(names.mid(row, done - row));
        emit progress(done, total);
        if (done < total)
            wait.setValue(done);
    }
    wait.close();
    m_loaded = true;
    m_loading = false;
}

} // namespace vespo
