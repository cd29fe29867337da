#pragma once

#include <memory>
#include <optional>

#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

#include "Database.h"
#include "DebugLog.h"
#include "Dialogs.h"
#include "RequestWalk.h"

namespace vespo {

// Turns the elements of one walked request file into rows of A_DATIGENERALI,
// A_SOGGETTI and A_OPERAZIONI, builds the request key, asks before replacing a
// stored request, writes the summary and copies the requested subjects into
// B_SOGGETTI as the start of the answer.
//
// The rows are gathered while the file is walked and written afterwards as one
// unit (a savepoint of the loading's transaction): a file that fails half-way
// leaves nothing behind, a replaced request is removed only together with the
// storing of its replacement, and no lock is held while the user answers a question.
//
// A value longer than its column is cut to the column's width (memo columns: 4000
// characters, the server's limit) and the cut is written to the debug log.
class RequestStorage : public RequestSink
{
  public:
    enum class Outcome
    {
        Stored,
        Replaced,
        Kept,
        Refused,
        Failed
    };

    RequestStorage(Database& db, Dialogs& dialogs, DebugLog log, class LoadBatch& batch);
    ~RequestStorage() override;

    // Clears the per-file state; token names the file to the batch.
    void begin(const QString& path, int token = 0);

    void startRecord(RecordKind kind) override;
    void saveRecord(RecordKind kind) override;
    bool field(const QString& name, const RequestDocument& doc, int element, const QString& context) override;

    // After a complete walk: stores the file's rows (or reports why not).
    Outcome finish();

    bool aborted() const { return m_stop != Stop::None; }
    bool kept() const { return m_stop == Stop::Kept; }
    // The current request key (also that of a kept request).
    const QString& key() const { return m_key; }
    // Why a file was refused or failed, for the caller's report.
    const QString& problem() const { return m_problem; }
    // What was not stored as received (an amount that is no number), for the file's report.
    const QStringList& warnings() const { return m_warnings; }
    // INDAGINE_SINTESI as built for the last file.
    const QString& summary() const { return m_summary; }

    // Column widths by the too-long rule (0: no limit).
    static int widthOf(const QString& table, const QString& column);

  private:
    enum class Stop
    {
        None,
        Kept,
        Refused
    };
    struct Row
    {
        RecordKind kind;
        QList<QVariant> values;
    };

    // The statements of a loading, prepared at their first use. On the local database
    // they serve the whole run; on a server they are dropped after each file, whose
    // transaction they belong to (some ODBC drivers refuse a statement after its
    // transaction ended, and a reopened connection needs them prepared again).
    struct Statements;
    Statements& statements();
    Statement& insertOf(RecordKind kind);
    bool keepsStatements() const;
    // The number of stored requests with that key.
    std::optional<DbError> countStored(const QString& key, int* found);

    bool checkKey();
    bool replaceStored(const QString& key);
    void refuse(const QString& problem, const QString& message);
    void set(Row& row, int column, const QString& name, const QString& text);
    std::optional<DbError> write(QString* kind);
    std::optional<DbError> copySubjects();

    Database& m_db;
    Dialogs& m_dialogs;
    DebugLog m_log;
    LoadBatch& m_batch;
    QString m_path;
    int m_token = 0;
    std::unique_ptr<Statements> m_statements;
    struct NameRules;
    std::unique_ptr<NameRules> m_nameRules;

    std::optional<Row> m_pending[3];
    QList<Row> m_rows;
    QString m_key;
    QSet<QString> m_checked;  // keys already checked for duplicates in this file
    QSet<QString> m_replaced; // stored requests the user chose to replace
    Stop m_stop = Stop::None;
    QString m_problem;
    QString m_storedMeanwhile; // a key another workstation stored since it was checked

    QString m_requestCode; // the request's own code, before the operator's is put in front
    QStringList m_warnings;
    QString m_firstName, m_surname, m_description, m_subjectKind;
    QString m_summary;
};

} // namespace vespo
