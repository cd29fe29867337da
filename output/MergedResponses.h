#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

#include "Database.h"
#include "Dialogs.h"
#include "RunSettings.h"

namespace vespo {

// Writes the merged files that BASE_CSR describes, one INDAGINE per request in the
// short form, and records each request as answered as a run over many requests
// does. Each file and the rows of its requests are one unit: the document goes to
// a temporary file, the rows change in one transaction, the file is renamed into
// place and only then is the transaction committed. A refused overwrite or a
// failure stops the creation there; the files already written stay.
class MergedResponses
{
  public:
    struct Group
    {
        QString fileName; // NOMEF
        QString path;     // where it was written
        QStringList members;
    };

    struct Result
    {
        QList<Group> written;
        QString stoppedAt; // the file not written, empty when all were
        QString reason;    // why, in Italian; empty when the user refused the overwrite
        bool refused = false;

        bool complete() const { return stoppedAt.isEmpty(); }
    };

    struct Options
    {
        bool replaceExisting = false; // true: an existing file is replaced without asking
        std::optional<bool> attach;   // given: attach or not without the policy
    };

    // Files a copy of a written file among a request's attachments; the error, empty on success.
    using Attach = std::function<QString(const QString& code, const QString& path)>;
    using Progress = std::function<void(int done, int total)>;

    MergedResponses(Database& db, Dialogs& dialogs, const RunSettings& settings, Attach attach = {});

    Result create(const QString& folder, const Options& options, const Progress& progress = {});

    static QString completionText()
    {
        return QStringLiteral("Le risposte sono state create. Firmare gli archivi digitalmente e spedire ai "
                              "corretti indirizzi email");
    }
    static QString completionTitle() { return QStringLiteral("Risposte create"); }
    // What the user is told when the creation stopped before the last file.
    static QString partialText(const Result& result);

  private:
    struct Planned
    {
        QString fileName;
        QString operatorCode;
        QStringList members;
    };
    struct Statements;
    std::optional<QString> writeGroup(const Planned& group, const QString& path, Statements& statements);
    void attachAll(const QList<Group>& groups, const Options& options);

    Database& m_db;
    Dialogs& m_dialogs;
    const RunSettings& m_settings;
    Attach m_attach;
};

} // namespace vespo
