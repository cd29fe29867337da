#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

#include "Database.h"
#include "Dialogs.h"
#include "NegativeAnswerRecording.h"
#include "ResponseGenerator.h"
#include "RunSettings.h"

namespace vespo {

// Answers many requests without accounts, one response file each: documentation
// for a request of type 4, negative otherwise. For every request the answer is
// recorded (ENTE, the existence flags, the response date of the run with its
// suffix, the response number "1") and the file written in one unit: the request
// counts as answered only when its file exists. Progress is reported by callback.
class NegativeBulkRun
{
  public:
    struct Options
    {
        // Given: each file is FOLDER/{code}_RISPOSTA.xml, replaced without asking.
        // Empty: the save dialog asks for each file.
        QString folder;
        std::optional<bool> attach; // given: attach or not without the policy
        bool stopOnFailure = true;  // false: go on with the next request after a failure
    };

    struct Item
    {
        QString code;
        ResponseGenerator::Result result;
    };

    struct Result
    {
        QList<Item> items;    // one per request tried, in order
        bool stopped = false; // a failure (a cancelled dialog) ended the run early

        QStringList written() const;
        bool allWritten() const;
    };

    // done of total requests handled so far.
    using Progress = std::function<void(int done, int total)>;

    NegativeBulkRun(Database& db, Dialogs& dialogs, const RunSettings& settings,
                    ResponseGenerator::Hooks hooks = {});

    Result run(const QStringList& codes, const Options& options, const Progress& progress = {});

  private:
    ResponseGenerator::Result answer(const QString& code, const Options& options);

    Database& m_db;
    Dialogs& m_dialogs;
    const RunSettings& m_settings;
    ResponseGenerator m_generator;
    NegativeAnswerRecording m_recording; // one for the run: its statements serve every request
};

} // namespace vespo
