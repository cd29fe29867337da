#pragma once

#include <functional>

#include <QDate>
#include <QObject>

#include "RestoreLog.h"

class QWidget;

namespace vespo {

class Database;
class Dialogs;
struct RunSettings;

// The menu entries "Crea BackUp Archivi" and "Ripristina Archivi": the file
// dialogs, the wait window and the messages around the backup services. It lives
// as long as the frame, and so does the restore log of the run.
class ArchiveMenu : public QObject
{
    Q_OBJECT
  public:
    ArchiveMenu(QWidget* parent, const RunSettings& settings, Database& db, Dialogs& dialogs,
                std::function<QDate()> today = &QDate::currentDate);

    void createBackup();
    // rebuildList runs after a restore that changed the archives.
    void restore(const std::function<void()>& rebuildList);

    static QString restoreTitle() { return QStringLiteral("Ripristino archivi di BackUp VespoV2"); }

  private:
    QWidget* m_parent;
    const RunSettings& m_settings;
    Database& m_db;
    Dialogs& m_dialogs;
    std::function<QDate()> m_today;
    RestoreLog m_log;
};

} // namespace vespo
