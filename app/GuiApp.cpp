#include "GuiApp.h"

#include <QApplication>
#include <QDate>
#include <QScreen>

#include "Bootstrap.h"
#include "FMDI.h"
#include "FRicAllegati.h"
#include "FServer.h"
#include "QtDialogs.h"
#include "ScreenCheck.h"
#include "Startup.h"

namespace vespo {

int GuiApp::run(const QString& home)
{
    QtDialogs dialogs;
    Startup::Hooks hooks = Bootstrap::hooks(dialogs);
    hooks.askServerName = [&dialogs](RunSettings& s) {
        FServer screen(s, dialogs);
        screen.exec();
        return s.config.serverName;
    };
    Startup startup(home, dialogs, QDate::currentDate(), hooks);
    if (!startup.run())
        return 3;
    auto db = startup.takeDatabase();
    RunSettings& settings = startup.settings();

    FMDI frame(settings, *db, dialogs);
    dialogs.setParent(&frame);
    frame.show();

    const QScreen* screen = QApplication::primaryScreen();
    if (screen && !ScreenCheck::passes(screen->size())) {
        if (dialogs.question(ScreenCheck::question(), ScreenCheck::title(), Buttons::YesNo, Icon::Warning) ==
            Answer::Yes) {
            ScreenCheck::openDisplaySettings();
            return 0;
        }
    }
    startup.log().write(QStringLiteral(" CaricaTabelle"));
    startup.log().write(QStringLiteral(" CaricaTabelle OK"));
    if (settings.ar4Ran)
        frame.showHelpTopic(100);
    // First run: the attachment policy is chosen before any work.
    if (settings.policy.firstRun()) {
        FRicAllegati policy(settings, *db, dialogs, &frame);
        policy.exec();
    }
    return QApplication::exec();
}

} // namespace vespo
