/*
 * Runs the registry cross-check. It turns the marks flag off and loads the registry source,
 * opening FExtra and loading again once if none is configured. It then checks the Codice of every
 * request-list row, marking each row "OK" or "RN" as results arrive, and ends on the results
 * screen, whose two actions call the negative-response commands.
 */
#include "RegistryCheckCommand.h"

#include "FEsitoTarsel.h"
#include "FExtra.h"
#include "FMain.h"
#include "GridView.h"
#include "NegativeResponseCommands.h"
#include "RegistryCheck.h"

namespace vespo {

RegistryCheckCommand::RegistryCheckCommand(const RunSettings& settings, Database& db, Dialogs& dialogs,
                                           FMain& main, NegativeResponseCommands& negatives, QWidget* parent)
    : showScreen([](QDialog& screen) { screen.exec(); }), m_settings(settings), m_db(db), m_dialogs(dialogs),
      m_main(main), m_negatives(negatives), m_parent(parent)
{
}

void RegistryCheckCommand::configure()
{
    FExtra screen(m_settings, m_db, m_dialogs, m_parent);
    showScreen(screen);
}

void RegistryCheckCommand::run()
{
    // Reset first, so every early return leaves the marks inactive.
    m_main.session().marksActive = false;
    auto loaded = RegistrySource::load(m_settings.config, SettingsStore(m_db));
    if (!loaded.problem.isEmpty()) {
        m_dialogs.message(loaded.problem, programTitle(), Icon::Critical);
        return;
    }
    if (!loaded.source) {
        // Not configured: FExtra, then the stored configuration again; still none ends here.
        configure();
        loaded = RegistrySource::load(m_settings.config, SettingsStore(m_db));
        if (!loaded.source)
            return;
    }

    GridModel* grid = m_main.requestList()->grid();
    const int codeColumn = grid->columnOf(QStringLiteral("Codice"));
    QStringList codes;
    for (int row = 0; row < grid->rowCount(); ++row)
        codes << grid->text(row, codeColumn);
    RegistryCheck check(m_db, *loaded.source);
    int row = 0;
    const auto result = check.run(codes, [&](const RegistryCheck::Item& item) {
        // `row` advances once per reported item, so the n-th item marks the n-th grid row, the
        // same order in which the codes were collected.
        grid->setIcon(row++, item.found ? QStringLiteral("OK") : QStringLiteral("RN"));
    });
    m_main.requestList()->viewport()->update();
    if (result.error) {
        m_dialogs.message(check.errorMessage(*result.error), programTitle(), Icon::Critical);
        return;
    }
    if (result.anyNotFound())
        m_main.session().marksActive = true;

    FEsitoTarsel screen(result, m_dialogs,
                        {[this] { return m_main.session().marksActive; },
                         [this] { m_negatives.prepareMerge(); }, [this] { m_negatives.singleFiles(); }},
                        m_parent);
    showScreen(screen);
    m_main.requestList()->viewport()->update();
}

} // namespace vespo
