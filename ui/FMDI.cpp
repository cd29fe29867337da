/*
 * Builds the program's frame window, with the FMain workspace as central widget and a Funzioni
 * menu with Esci and an Aiuto menu. Both help actions go through help(), which creates one
 * HelpViewer on first use and reuses it. Since m_help is a QPointer, it reads null again if the
 * viewer is deleted, and the next help request builds a fresh one.
 */
#include "FMDI.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenuBar>

#include "FMain.h"
#include "HelpViewer.h"

namespace vespo {

FMDI::FMDI(const RunSettings& settings, Dialogs& dialogs, QWidget* parent)
    : QMainWindow(parent), m_settings(settings), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("FMDI"));
    setWindowTitle(QStringLiteral("VESPO V2 - Indagini Finanziarie"));
    m_main = new FMain(settings, this);
    setCentralWidget(m_main);
    buildMenus();
    // 1024 wide fits exactly the 1024x768 minimum that ScreenCheck accepts.
    resize(1024, 720);
}

void FMDI::buildMenus()
{
    QMenu* functions = menuBar()->addMenu(QStringLiteral("Funzioni"));
    functions->setObjectName(QStringLiteral("Mnu"));
    QAction* exit = functions->addAction(QStringLiteral("Esci"));
    exit->setObjectName(QStringLiteral("MNU_Esc"));
    // Ends the event loop with exit code 0 rather than just closing this window.
    connect(exit, &QAction::triggered, qApp, [] { QApplication::exit(0); });

    QMenu* helpMenu = menuBar()->addMenu(QStringLiteral("Aiuto"));
    helpMenu->setObjectName(QStringLiteral("MNU_HLP"));
    QAction* contents = helpMenu->addAction(QStringLiteral("Documentazione"));
    contents->setObjectName(QStringLiteral("MNU_HLP1"));
    connect(contents, &QAction::triggered, this, &FMDI::showHelpContents);
    QAction* rules = helpMenu->addAction(QStringLiteral("Normativa"));
    rules->setObjectName(QStringLiteral("MnuAiutoNOrmativa"));
    connect(rules, &QAction::triggered, this, [this] { showHelpTopic(5000); });
}

HelpViewer* FMDI::help()
{
    if (!m_help)
        m_help = new HelpViewer(QFileInfo(m_settings.helpPath).absolutePath(), this);
    return m_help;
}

void FMDI::showHelpTopic(int topic)
{
    help()->showTopic(topic);
}

void FMDI::showHelpContents()
{
    help()->showContents();
}

} // namespace vespo
