/*
 * Drives the transaction of a loading. beginFile opens the transaction on first use and, on
 * SQLite, opens a savepoint for each file. endFile releases that savepoint or rolls back to it; on
 * a server it commits or rolls back the whole transaction instead. BatchDialogs calls commit()
 * before each dialog, so no transaction stays open while the user answers. m_held records the
 * files the transaction holds, so that a failed commit can name them through takeLost().
 */
#include "LoadBatch.h"

namespace vespo {

LoadBatch::~LoadBatch()
{
    // A transaction still open at destruction is rolled back, dropping its uncommitted files.
    if (m_open)
        m_db.rollback();
}

std::optional<DbError> LoadBatch::beginFile(int token)
{
    if (!m_open) {
        if (auto error = m_db.beginTransaction(true))
            return error;
        m_open = true;
        // The timer starts with the transaction, so due() measures time since it opened.
        m_timer.start();
    }
    // The count only grows, so each savepoint name is new; for example, the third file gets
    // richiesta_3. endFile rebuilds the same name from this count.
    ++m_files;
    m_held << token;
    if (!sharesTransactions())
        return std::nullopt;
    return m_db.exec(QStringLiteral("SAVEPOINT ") + savepoint());
}

std::optional<DbError> LoadBatch::endFile(bool ok)
{
    if (!m_open)
        return std::nullopt;
    // The failed file's rows are undone, so it is no longer held.
    if (!ok)
        m_held.removeLast();
    if (!sharesTransactions()) {
        // A transaction of its own: committed (or undone) with the file.
        m_open = false;
        m_held.clear();
        if (!ok) {
            m_db.rollback();
            return std::nullopt;
        }
        if (auto error = m_db.commit()) {
            // A failed commit is followed by a rollback so the transaction does not stay open.
            m_db.rollback();
            return error;
        }
        return std::nullopt;
    }
    // On SQLite, only the failed file's savepoint is undone. The release that follows ends the
    // savepoint either way, and the shared transaction stays open for the next file.
    if (!ok)
        if (auto error = m_db.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint()))
            return error;
    return m_db.exec(QStringLiteral("RELEASE SAVEPOINT ") + savepoint());
}

std::optional<DbError> LoadBatch::commit()
{
    if (!m_open)
        return std::nullopt;
    m_open = false;
    // Taken before committing, so a failure can move these files to m_lost.
    const QList<int> held = std::exchange(m_held, {});
    if (auto error = m_db.commit()) {
        m_db.rollback();
        m_lost << held;
        return error;
    }
    return std::nullopt;
}

void BatchDialogs::settle()
{
    // A later failure replaces an earlier one until takeCommitError() takes it.
    if (auto error = m_batch.commit())
        m_error = error;
}

void BatchDialogs::message(const QString& text, const QString& title, Icon icon)
{
    settle();
    m_dialogs.message(text, title, icon);
}

Answer BatchDialogs::question(const QString& text, const QString& title, Buttons buttons, Icon icon)
{
    settle();
    return m_dialogs.question(text, title, buttons, icon);
}

QString BatchDialogs::openFile(const QString& title, const QString& folder, const QString& filter)
{
    settle();
    return m_dialogs.openFile(title, folder, filter);
}

QStringList BatchDialogs::openFiles(const QString& title, const QString& folder, const QString& filter)
{
    settle();
    return m_dialogs.openFiles(title, folder, filter);
}

QString BatchDialogs::saveFile(const QString& title, const QString& proposedPath, const QString& filter)
{
    settle();
    return m_dialogs.saveFile(title, proposedPath, filter);
}

QString BatchDialogs::chooseFolder(const QString& title, const QString& folder)
{
    settle();
    return m_dialogs.chooseFolder(title, folder);
}

} // namespace vespo
