#pragma once

#include <QMainWindow>
#include <QPointer>

#include "Dialogs.h"
#include "RunSettings.h"

namespace vespo {

class FMain;
class HelpViewer;

// The frame window: menu bar and the request workspace FMain as its only child.
class FMDI : public QMainWindow
{
    Q_OBJECT
public:
    FMDI(const RunSettings& settings, Dialogs& dialogs, QWidget* parent = nullptr);

    FMain* workspace() const { return m_main; }
    void showHelpTopic(int topic);
    void showHelpContents();

private:
    void buildMenus();
    HelpViewer* help();

    const RunSettings& m_settings;
    Dialogs& m_dialogs;
    FMain* m_main = nullptr;
    QPointer<HelpViewer> m_help;
};

} // namespace vespo
