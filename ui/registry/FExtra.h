#pragma once

#include <optional>

#include <QDialog>

#include "Database.h"
#include "Dialogs.h"
#include "RunSettings.h"
#include "SiblingInstallation.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace vespo {

// "Configurazione Vespo Extra (Funzioni Aggiuntive)": where the sibling program is
// installed, the type of its installation and its database; confirmed with a test
// connection, then kept in the settings store for the registry cross-check.
class FExtra : public QDialog
{
    Q_OBJECT
  public:
    enum class Field
    {
        Folder,
        Browse,
        Drives,
        Folders,
        Hint,
        InstallationType,
        DatabaseText,
        Notice,
        Confirm,
        Close
    };

    FExtra(const RunSettings& settings, Database& db, Dialogs& dialogs, QWidget* parent = nullptr);

    QWidget* field(Field f) const;
    // The folder check: after a double click in the folder list, or a detected folder.
    void checkFolder(const QString& chosen);
    // "  Conferma Configurazione".
    void confirm();
    // The folder list shows this folder's subfolders.
    void showFolder(const QString& folder);

  private:
    void browse();
    void notFound();
    void onFolderActivated(QListWidgetItem* item);

    const RunSettings& m_settings;
    Database& m_db;
    Dialogs& m_dialogs;
    std::optional<SiblingInstallation> m_found;
    QString m_listed; // the folder list's current folder
    QList<QWidget*> m_fields;
    QLineEdit* m_folder = nullptr;
    QComboBox* m_drives = nullptr;
    QListWidget* m_folders = nullptr;
    QLabel* m_hint = nullptr;
    QLineEdit* m_type = nullptr;
    QLineEdit* m_database = nullptr;
    QLabel* m_notice = nullptr;
};

} // namespace vespo
