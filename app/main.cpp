#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>

#include "Cli.h"
#include "GuiApp.h"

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
        return vespo::Cli::run(arguments, QCoreApplication::applicationDirPath(), out, err);
    }
    if (vespo::Cli::isCommand(arguments)) {
        QCoreApplication app(argc, argv);
        QTextStream out(stdout);
        QTextStream err(stderr);
        return vespo::Cli::run(arguments, QCoreApplication::applicationDirPath(), out, err);
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VESPO V2"));
    QString home = vespo::Cli::homeOption(arguments);
    if (home.isEmpty())
        home = QCoreApplication::applicationDirPath();
    return vespo::GuiApp::run(home);
}
