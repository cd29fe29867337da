#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>

#include "Cli.h"
#include "GuiApp.h"
#include "ProgramFolder.h"

namespace {

// The program folder when --home is not given (ProgramFolder says which).
QString defaultHome(const QStringList& arguments)
{
    // The name the user's data folder is named after: ~/.local/share/vespo.
    QCoreApplication::setApplicationName(QStringLiteral("vespo"));
    return vespo::ProgramFolder::choose(
        vespo::ProgramFolder::fromEnvironment(vespo::Cli::homeOption(arguments)));
}

} // namespace

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    if (vespo::Cli::isCommand(arguments) && vespo::Cli::drawsPages(arguments)) {
        // Pages are laid out with Qt's fonts, which need a GUI platform: the offscreen one needs no display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        QTextStream out(stdout);
        QTextStream err(stderr);
        return vespo::Cli::run(arguments, defaultHome(arguments), out, err);
    }
    if (vespo::Cli::isCommand(arguments)) {
        QCoreApplication app(argc, argv);
        QTextStream out(stdout);
        QTextStream err(stderr);
        return vespo::Cli::run(arguments, defaultHome(arguments), out, err);
    }
    QApplication app(argc, argv);
    return vespo::GuiApp::run(defaultHome(arguments));
}
