#pragma once

#include <optional>

#include <QElapsedTimer>
#include <QList>
#include <QString>

#include "Database.h"
#include "Dialogs.h"

namespace vespo {

// The transaction of a loading. On the local database consecutive request files
// share one transaction, each file inside its own savepoint, so that a file that
// fails half-way is undone alone while a selection of dozens of files does not
// pay a disk flush per file; that transaction is committed before anything is
// shown to the user (no lock is held while a question waits for an answer), after
// a second of work, and at the end of the selection. On a server each file is a
// transaction of its own (the ODBC drivers keep savepoints of their own).
class LoadBatch
{
  public:
    explicit LoadBatch(Database& db) : m_db(db) {}
    ~LoadBatch();
    LoadBatch(const LoadBatch&) = delete;
    LoadBatch& operator=(const LoadBatch&) = delete;

    // A file's rows, known to the caller by its token (the index of the file).
    std::optional<DbError> beginFile(int token);
    // Keeps the file's rows (ok) or undoes them.
    std::optional<DbError> endFile(bool ok);
    // Commits what the open transaction holds; nothing to do when none is open.
    // When the commit fails, the files it held are lost: takeLost() names them.
    std::optional<DbError> commit();
    QList<int> takeLost() { return std::exchange(m_lost, {}); }
    bool open() const { return m_open; }
    // The first file whose rows the open transaction holds, -1 when none.
    int firstHeld() const { return m_open && !m_held.isEmpty() ? m_held.first() : -1; }
    bool due() const { return m_open && m_timer.elapsed() > 1000; }

  private:
    bool sharesTransactions() const { return m_db.engine() == Engine::Sqlite; }
    QString savepoint() const { return QStringLiteral("richiesta_%1").arg(m_files); }

    Database& m_db;
    bool m_open = false;
    int m_files = 0;
    QList<int> m_held; // files whose rows the open transaction holds
    QList<int> m_lost;
    QElapsedTimer m_timer;
};

// The dialogs of a loading: the open batch is committed before any message or
// question reaches the user. A failed commit is kept for the loader to report.
class BatchDialogs : public Dialogs
{
  public:
    BatchDialogs(Dialogs& dialogs, LoadBatch& batch) : m_dialogs(dialogs), m_batch(batch) {}

    std::optional<DbError> takeCommitError() { return std::exchange(m_error, std::nullopt); }

    void message(const QString& text, const QString& title, Icon icon) override;
    Answer question(const QString& text, const QString& title, Buttons buttons, Icon icon) override;
    QString openFile(const QString& title, const QString& folder, const QString& filter) override;
    QStringList openFiles(const QString& title, const QString& folder, const QString& filter) override;
    QString saveFile(const QString& title, const QString& proposedPath, const QString& filter) override;
    QString chooseFolder(const QString& title, const QString& folder) override;
    void beep() override { m_dialogs.beep(); }

  private:
    void settle();

    Dialogs& m_dialogs;
    LoadBatch& m_batch;
    std::optional<DbError> m_error;
};

} // namespace vespo
