#include "GuiApp.h"

#include <QApplication>
#include <QDate>
#include <QScreen>

#include "Bootstrap.h"
#include "FMDI.h"
#include "QtDialogs.h"
#include "ScreenCheck.h"
#include "Startup.h"

namespace vespo {

int GuiApp::run(const QString& home)
{
    QtDialogs dialogs;
    Startup startup(home, dialogs, QDate::currentDate(), Bootstrap::hooks(dialogs));
    if (!startup.run())
        return 3;
    auto db = startup.takeDatabase();
    RunSettings& settings = startup.settings();

    FMDI frame(settings, *db, dialogs);
    dialogs.setParent(&frame);
    frame.show();

    const QScreen* screen = QApplication::primaryScreen();
    if (screen && !ScreenCheck::passes(screen->size())) {
        if (dialogs.question(ScreenCheck::question(), ScreenCheck::title(), Buttons::YesNo, Icon::Warning)
            == Answer::Yes) {
            ScreenCheck::openDisplaySettings();
            return 0;
        }
    }
    startup.log().write(QStringLiteral(" CaricaTabelle"));
    startup.log().write(QStringLiteral(" CaricaTabelle OK"));
    if (settings.ar4Ran)
        frame.showHelpTopic(100);
    return QApplication::exec();
}

} // namespace vespo
