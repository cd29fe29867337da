/*
 * Starts the windowed program. It prepares the folder, then runs the start-up steps with an extra
 * hook that opens FServer to ask for the server name. After that it shows the FMDI frame, checks
 * the screen and enters Qt's event loop. The dialogs take the frame as their parent once it
 * exists.
 */
#include "GuiApp.h"

#include <QApplication>
#include <QDate>
#include <QScreen>

#include "Bootstrap.h"
#include "FMDI.h"
#include "FRicAllegati.h"
#include "FServer.h"
#include "FirstStart.h"
#include "Platform.h"
#include "QtDialogs.h"
#include "ScreenCheck.h"
#include "Startup.h"

namespace vespo {

int GuiApp::run(const QString& home)
{
    QtDialogs dialogs;
    // Declined ends with 0 and Failed with 3, the same code as Cli's StartupFailed.
    switch (FirstStart::prepare(home, dialogs)) {
    case FirstStart::Result::Ready:
        break;
    case FirstStart::Result::Declined:
        return 0;
    case FirstStart::Result::Failed:
        return 3;
    }
    Startup::Hooks hooks = Bootstrap::hooks(dialogs);
    // The screen edits the settings in place, and the hook returns the server name left in them.
    hooks.askServerName = [&dialogs](RunSettings& s) {
        FServer screen(s, dialogs);
        screen.exec();
        return s.config.serverName;
    };
    Startup startup(home, dialogs, QDate::currentDate(), hooks);
    if (!startup.run())
        return 3;
    // The frame holds references to db and settings, which stay alive in this function until the
    // event loop returns.
    auto db = startup.takeDatabase();
    RunSettings& settings = startup.settings();

    FMDI frame(settings, *db, dialogs);
    dialogs.setParent(&frame);
    frame.show();

    const QScreen* screen = QApplication::primaryScreen();
    // Without a primary screen the check is skipped; if the user agrees to open the display
    // settings, the program ends with 0 before the event loop.
    if (screen && !ScreenCheck::passes(screen->size())) {
        if (dialogs.question(ScreenCheck::question(), ScreenCheck::title(), Buttons::YesNo, Icon::Warning) ==
            Answer::Yes) {
            Platform::native().openDisplaySettings();
            return 0;
        }
    }
    startup.log().write(QStringLiteral(" CaricaTabelle"));
    startup.log().write(QStringLiteral(" CaricaTabelle OK"));
    // The help topic is shown when settings.ar4Ran is set.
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
