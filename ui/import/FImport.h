#pragma once

#include <functional>

#include <QDialog>
#include <QUrl>

#include "Dialogs.h"
#include "RunSettings.h"
#include "TransactionImport.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QRadioButton;

namespace vespo {

class Database;
class HelpViewer;

// "Import Operazioni per Risposta Positiva": loads the transactions of the
// workspace's current account from a spreadsheet. The caller reloads its list of
// transactions on imported().
class FImport : public QDialog
{
    Q_OBJECT
  public:
    // The context's executor fields are the defaults the screen starts with.
    FImport(Database& db, Dialogs& dialogs, const RunSettings& settings, TransactionImport::Context context,
            QWidget* parent = nullptr);

    // Tests replace the desktop's "open" of the log.
    void setOpener(std::function<bool(const QUrl&)> opener) { m_opener = std::move(opener); }
    // Tests follow the progress; it is called after the bar moved.
    void setProgressObserver(std::function<void(int row, int lastRow)> observer)
    {
        m_observer = std::move(observer);
    }

    void chooseFile();
    void confirm();

  signals:
    // Rows were stored: the list of the account's transactions is out of date.
    void imported(int count);

  private:
    void showProgress(int row, int lastRow);
    // Writes the log and asks whether to open it.
    void finish(const TransactionImport& import, const TransactionImport::Sheet& sheet,
                const std::optional<TransactionImport::Result>& result, const QString& notStored);

    Database& m_db;
    Dialogs& m_dialogs;
    const RunSettings& m_settings;
    TransactionImport::Context m_context;
    QString m_path;
    std::function<bool(const QUrl&)> m_opener;
    std::function<void(int, int)> m_observer;

    QLineEdit* m_executor[3];
    QLineEdit* m_file;
    QRadioButton* m_replace;
    QRadioButton* m_add;
    QProgressBar* m_bar;
    QLabel* m_rowLabel;
    QLabel* m_counter;
    HelpViewer* m_help = nullptr;
};

} // namespace vespo
