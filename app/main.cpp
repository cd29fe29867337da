#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

#include "Cli.h"
#include "GuiApp.h"

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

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
