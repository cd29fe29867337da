#pragma once

#include <QWidget>

#include "RunSettings.h"

class QLabel;
class QPushButton;

namespace vespo {

// The request workspace: the welcome panel FINI, the request panel FRIC and the
// response panel FRIS. The workspace starts on the welcome panel.
class FMain : public QWidget
{
    Q_OBJECT
public:
    explicit FMain(const RunSettings& settings, QWidget* parent = nullptr);

    bool welcomeShowing() const;

private:
    QWidget* buildWelcomePanel();

    const RunSettings& m_settings;
    QWidget* m_welcome = nullptr;
    QWidget* m_requests = nullptr;
    QWidget* m_response = nullptr;
};

} // namespace vespo
