#pragma once

#include <functional>
#include <memory>

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include "Database.h"
#include "Dialogs.h"
#include "RunSettings.h"

class QMenu;
class QToolBar;

namespace vespo {

class FMain;
class FStampa;
class HelpViewer;
class NegativeResponseCommands;
class RegistryCheckCommand;
class ResponseFileCommands;

// The frame window: the "Funzioni" and "Aiuto" menus, the request popup menu
// `p1`, the toolbar, and the request workspace FMain as its only child.
// Request commands do nothing while the welcome panel shows.
class FMDI : public QMainWindow
{
    Q_OBJECT
  public:
    FMDI(RunSettings& settings, Database& db, Dialogs& dialogs, QWidget* parent = nullptr);
    ~FMDI() override;

    FMain* workspace() const { return m_main; }
    // Writing response files: the positive one here, the page's buttons through it too.
    ResponseFileCommands* responseFiles() const { return m_responseFiles.get(); }
    // Negative responses of many requests: single files or merged.
    NegativeResponseCommands* negativeResponses() const { return m_negativeResponses.get(); }
    // The registry cross-check of the workspace button Cmd_ckTarsel.
    RegistryCheckCommand* registryCheck() const { return m_registryCheck.get(); }
    QMenu* popupMenu() const { return m_popup; }
    QToolBar* toolbar() const { return m_toolbar; }
    // The print screen last opened, while it is open.
    FStampa* printScreen() const;

    // Commands that other screens provide; an entry without its command stays disabled.
    void setCommand(const QString& entry, std::function<void()> command);

    void showHelpTopic(int topic);
    void showHelpContents();
    void launchValidator();
    void refreshNegativeAnswers();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    QAction* entry(QMenu* menu, const char* name, const QString& caption, const char* picture,
                   bool requestCommand);
    void buildMenus();
    void buildToolbar();
    void run(const QString& entryName, bool requestCommand);
    void runToolbarButton(int position, const QString& entryName, bool requestCommand);
    void showContacts();
    void showAttachments();
    // FStampa on the current request and the selected rows.
    void showPrint(bool modal);
    HelpViewer* help();

    RunSettings& m_settings;
    Database& m_db;
    Dialogs& m_dialogs;
    FMain* m_main = nullptr;
    QMenu* m_popup = nullptr;
    QToolBar* m_toolbar = nullptr;
    QHash<QString, std::function<void()>> m_commands;
    QHash<QString, QList<QAction*>> m_actions;
    QPointer<HelpViewer> m_help;
    QPointer<FStampa> m_print;
    std::unique_ptr<ResponseFileCommands> m_responseFiles;
    std::unique_ptr<NegativeResponseCommands> m_negativeResponses;
    std::unique_ptr<RegistryCheckCommand> m_registryCheck;
};

} // namespace vespo
