#pragma once

#include <functional>

#include <QDialog>
#include <QUrl>

#include "Dialogs.h"
#include "FileCommands.h"
#include "RequestFolder.h"
#include "RunSettings.h"

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace vespo {

// "Allegati": the documents of one request's folder, with adding, deleting and
// opening a document with the desktop's program for it.
class FAllegati : public QDialog
{
    Q_OBJECT
  public:
    FAllegati(RunSettings& settings, const QString& code, const QString& subject, Dialogs& dialogs,
              QWidget* parent = nullptr);

    // Tests replace the desktop's "open".
    void setOpener(std::function<bool(const QUrl&)> opener) { m_opener = std::move(opener); }

    void refresh();
    void addDocument();
    void deleteDocument();
    void openDocument(QTreeWidgetItem* item);

  private:
    RequestFolder folder() const
    {
        return RequestFolder(m_settings.attachmentsFolder, m_code, m_commands,
                             m_settings.localMode() ? RequestFolder::Root::Local
                                                    : RequestFolder::Root::Share);
    }

    RunSettings& m_settings;
    QString m_code;
    Dialogs& m_dialogs;
    FileCommands m_commands;
    std::function<bool(const QUrl&)> m_opener;
    QTreeWidget* m_list;
};

} // namespace vespo
