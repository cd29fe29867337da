#pragma once

#include <QPointer>
#include <QWidget>

#include "Dialogs.h"

namespace vespo {

// The dialogs interface shown with Qt's message boxes and file dialogs.
class QtDialogs : public Dialogs
{
  public:
    // The dialogs are the program's first window: Qt's own texts turn Italian here.
    explicit QtDialogs(QWidget* parent = nullptr);
    void setParent(QWidget* parent) { m_parent = parent; }

    void message(const QString& text, const QString& title, Icon icon) override;
    Answer question(const QString& text, const QString& title, Buttons buttons, Icon icon) override;
    Answer ask(const QString& text, const QString& title, Buttons buttons, Icon icon,
               Answer defaultButton) override;
    QString openFile(const QString& title, const QString& folder, const QString& filter) override;
    QStringList openFiles(const QString& title, const QString& folder, const QString& filter) override;
    QString saveFile(const QString& title, const QString& proposedPath, const QString& filter) override;
    QString chooseFolder(const QString& title, const QString& folder) override;
    void beep() override;
    // The check window FControllo.
    Answer review(const QString& title, const QString& text, const QStringList& headers,
                  const QList<QStringList>& rows, const QString& goOn, const QString& stop) override;

  private:
    QPointer<QWidget> m_parent;
};

} // namespace vespo
