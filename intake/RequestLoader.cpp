/*
 * Loads request files into the database. load walks the chosen paths. loadOne reads each file once
 * when it fits the size bound, opens a signed envelope and recognises the request by its INDAGINE
 * marker. It then parses the file with RequestDocument and hands the tree to RequestWalk, which
 * feeds RequestStorage inside a unit of the shared LoadBatch. commit turns files lost by a failed
 * commit into failures, and fileAttachments files the requests whose rows were committed.
 * reportFinal passes finished files to the caller in order, holding back any whose rows or filing
 * are still pending.
 */
#include "RequestLoader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "LoadBatch.h"
#include "RequestDocument.h"
#include "RequestFolder.h"
#include "RequestStorage.h"
#include "RequestWalk.h"
#include "SignedFile.h"

namespace vespo {

namespace {

const QString loadedTitle = QStringLiteral("Nuova indage caricata");

// The error numbers the loading message has always shown for a file it cannot read.
int errorNumber(const QFile& file)
{
    // This is checked first: a missing file gets its number whatever error QFile recorded.
    if (!QFileInfo::exists(file.fileName()))
        return 53; // file not found
    // A file that cannot be opened for lack of permission fails with OpenError.
    if (file.error() == QFileDevice::PermissionsError ||
        (file.error() == QFileDevice::OpenError && !QFileInfo(file.fileName()).isReadable()))
        return 70; // permission denied
    switch (file.error()) {
    case QFileDevice::ReadError:
        return 57; // device I/O error
    default:
        return 75; // path/file access error
    }
}

// Recognition on the bytes of a whole file, as recognise() reads it line by line:
// one of the first ten lines holds "INDAGINE" (UTF-16 text decoded first).
RequestLoader::Recognition recogniseBytes(const QByteArray& bytes)
{
    using R = RequestLoader::Recognition;
    // Only a UTF-16 byte-order mark switches to decoding: FF FE selects little endian and FE FF
    // big endian.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(bytes.startsWith('\xFF') ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        // At most maxBytes bytes are decoded, and lines are split at line feeds, so a carriage
        // return stays at a line's end and does not affect the search.
        const QString text = utf16.decode(bytes.left(RequestDocument::maxBytes));
        const auto lines = QStringView(text).split(QLatin1Char('\n'));
        for (qsizetype line = 0; line < 10 && line < lines.size(); ++line)
            if (lines[line].contains(QLatin1String("INDAGINE")))
                return R::Request;
        return R::NotRequest;
    }
    // end becomes the offset just past the tenth line feed, or the end of the data. Example: if
    // the word appears only on the eleventh line, it lies past end and the file is no request.
    qsizetype end = 0;
    for (int line = 0; line < 10 && end < bytes.size(); ++line) {
        const qsizetype newline = bytes.indexOf('\n', end);
        end = newline < 0 ? bytes.size() : newline + 1;
    }
    return QByteArrayView(bytes).first(end).contains("INDAGINE") ? R::Request : R::NotRequest;
}

} // namespace

bool RequestLoader::FileResult::failed() const
{
    // Kept counts as loaded, so a request the user chose to keep is a failure only if its filing
    // failed.
    const bool loaded =
        outcome == Outcome::Stored || outcome == Outcome::Replaced || outcome == Outcome::Kept;
    return !loaded || !attachError.isEmpty();
}

RequestLoader::RequestLoader(Database& db, Dialogs& dialogs, const RunSettings& settings, DebugLog log,
                             const FileCommands& commands)
    : m_db(db), m_userDialogs(dialogs), m_batch(std::make_unique<LoadBatch>(db)),
      m_batchDialogs(std::make_unique<BatchDialogs>(dialogs, *m_batch)), m_dialogs(*m_batchDialogs),
      m_settings(settings), m_log(std::move(log)), m_commands(commands),
      m_storage(std::make_unique<RequestStorage>(db, m_dialogs, m_log, *m_batch))
{
}

RequestLoader::~RequestLoader() = default;

// Always and Ask are handled; any other mode means no filing. Ask puts the question once per call.
bool RequestLoader::attachDecision(AttachmentPolicy::Mode policy, Dialogs& dialogs)
{
    if (policy == AttachmentPolicy::Mode::Always)
        return true;
    if (policy == AttachmentPolicy::Mode::Ask)
        return dialogs.question(
                   QStringLiteral("Vuoi ALLEGARE automaticamente i files XML alle indagini caricate?"),
                   QStringLiteral("Gestione Automatica Allegati"), Buttons::YesNo,
                   Icon::Question) == Answer::Yes;
    return false;
}

RequestLoader::Recognition RequestLoader::recognise(const QString& path, int* number)
{
    QFile file(path);
    // A path that is no regular file, or that cannot be opened, is Unreadable with the number
    // errorNumber gives.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        if (number)
            *number = errorNumber(file);
        return Recognition::Unreadable;
    }
    // UTF-16 (with its byte-order mark) is read as text: its bytes never hold "INDAGINE".
    const QByteArray mark = file.peek(2);
    if (mark == QByteArrayLiteral("\xFF\xFE") || mark == QByteArrayLiteral("\xFE\xFF")) {
        const QByteArray bytes = file.read(RequestDocument::maxBytes);
        // A read error here is Unreadable; otherwise the first ten decoded lines are searched, as
        // recogniseBytes does.
        if (file.error() != QFileDevice::NoError) {
            if (number)
                *number = errorNumber(file);
            return Recognition::Unreadable;
        }
        QStringDecoder utf16(mark.startsWith('\xFF') ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        const QString text = utf16.decode(bytes);
        const auto lines = QStringView(text).split(QLatin1Char('\n'));
        for (qsizetype line = 0; line < 10 && line < lines.size(); ++line)
            if (lines[line].contains(QLatin1String("INDAGINE")))
                return Recognition::Request;
        return Recognition::NotRequest;
    }
    // A line is read up to the size bound of a request file: a one-line file
    // without the word is refused without reading past that.
    for (int line = 0; line < 10 && !file.atEnd(); ++line) {
        // Each line is read with the size bound as its limit, so at most ten bounded reads are
        // made.
        const QByteArray text = file.readLine(RequestDocument::maxBytes);
        if (file.error() != QFileDevice::NoError) {
            if (number)
                *number = errorNumber(file);
            return Recognition::Unreadable;
        }
        if (text.contains("INDAGINE"))
            return Recognition::Request;
        // An empty read ends the search before ten lines are read.
        if (text.isEmpty())
            break;
    }
    return Recognition::NotRequest;
}

RequestLoader::Recognition RequestLoader::recognise(const QByteArray& bytes)
{
    return recogniseBytes(bytes);
}

void RequestLoader::notARequest(const QString& path)
{
    // The lines are joined with carriage returns, the line break the other messages here use.
    const QStringList lines{
        QStringLiteral("Il file : ") + path + QStringLiteral(" non è una INDAGINE BANCARIA/FINANZIARIA. "),
        QStringLiteral("   "),
        QStringLiteral(
            "Le indagini sono gli archivi ricevuti in allegato ai messaggi di PEC il cui nome è composto "),
        QStringLiteral("da numeri (es: 12345678901-00R4M20060000103.XML). "),
        QStringLiteral("   "),
        QStringLiteral("Il file DATICERT.XML e il file DIAGNOSTICO.XML non sono indagini da elaborare")};
    m_dialogs.message(lines.join(QLatin1Char('\r')), QStringLiteral("Errore caricamento indagine"),
                      Icon::None);
}

QList<RequestLoader::FileResult> RequestLoader::load(const QStringList& paths, const Options& options)
{
    QList<FileResult> results;
    bool anyLoaded = false;
    // m_reported counts the files already passed to fileDone; it restarts with each call because
    // results is a new list.
    m_reported = 0;
    const int total = int(paths.size());
    for (int i = 0; i < total; ++i) {
        if (options.progress)
            options.progress(i, total, paths[i]);
        results << loadOne(paths[i], i, options.attach);
        // With one file the batch is committed at once; otherwise when it is due.
        if (total == 1 || m_batch->due())
            commit(results);
        // A question or message may have committed the batch meanwhile, and on a
        // server each file commits its own rows.
        if (!m_batch->open())
            fileAttachments(results);
        // Files finished so far are reported in order, stopping at the first that the batch still
        // holds or that waits to be filed.
        reportFinal(results, options);
        const FileResult& result = results.last();
        const bool loaded = result.outcome == Outcome::Stored || result.outcome == Outcome::Replaced;
        // A single loaded file gets its own message with the new request's key and, for a signed
        // file, its signature description; several files get one summary at the end.
        if (loaded && total == 1) {
            QString text = QStringLiteral("Indagine Numero ") + result.key + QStringLiteral(" creata");
            if (!result.signature.isEmpty())
                text += QStringLiteral("\rFile ") + result.signature;
            m_dialogs.message(text, loadedTitle, Icon::Information);
            if (options.rebuildList)
                options.rebuildList();
        }
        anyLoaded = anyLoaded || loaded;
    }
    // The final commit, filing and report cover every file; with all set, reportFinal reports the
    // rest without holding any back.
    commit(results);
    fileAttachments(results);
    reportFinal(results, options, true);
    if (options.progress)
        options.progress(total, total, QString());
    // anyLoaded is computed again from the results because the final commit may have turned loaded
    // files into failures.
    anyLoaded = std::any_of(results.cbegin(), results.cend(), [](const FileResult& r) {
        return r.outcome == Outcome::Stored || r.outcome == Outcome::Replaced;
    });
    // Files that are no request (the envelope, a receipt) and requests the user chose
    // to keep do not count: the closing message compares the loaded requests with the rest.
    const auto loadedCount = std::count_if(results.cbegin(), results.cend(), [](const FileResult& r) {
        return r.outcome == Outcome::Stored || r.outcome == Outcome::Replaced;
    });
    // Example: with two files Stored, one NotRequest and one Kept, expected and loadedCount are
    // both 2, so the all-created message is shown; had the final commit lost one Stored file, the
    // message would read "1 di 2".
    const auto expected = std::count_if(results.cbegin(), results.cend(), [](const FileResult& r) {
        return r.outcome != Outcome::NotRequest && r.outcome != Outcome::Kept;
    });
    // The summary and the list rebuild need more than one file and at least one request stored or
    // replaced.
    if (total > 1 && anyLoaded) {
        QString signatures;
        for (const FileResult& r : std::as_const(results))
            if (!r.signature.isEmpty())
                signatures +=
                    QLatin1Char('\r') + QFileInfo(r.path).fileName() + QStringLiteral(": ") + r.signature;
        if (loadedCount == expected)
            m_dialogs.message(QStringLiteral("Le indagini selezionate sono state create. ") + signatures,
                              loadedTitle, Icon::Information);
        else
            m_dialogs.message(QStringLiteral("%1 di %2 indagini caricate").arg(loadedCount).arg(expected) +
                                  signatures,
                              loadedTitle, Icon::Warning);
        if (options.rebuildList)
            options.rebuildList();
    }
    return results;
}

void RequestLoader::commit(QList<FileResult>& results)
{
    // The error comes from the batch's commit, or else from one that BatchDialogs recorded; the
    // lost indices are taken either way.
    std::optional<DbError> error = m_batch->commit();
    if (!error)
        error = m_batchDialogs->takeCommitError();
    const QList<int> lost = m_batch->takeLost();
    if (!error || lost.isEmpty())
        return;
    // Each lost file becomes Failed with the commit error and its key is listed; this message goes
    // straight to the caller's dialogs, not through the batch wrapper.
    QStringList keys;
    for (int index : lost) {
        if (index < 0 || index >= results.size())
            continue;
        results[index].outcome = Outcome::Failed;
        results[index].detail = error->describe();
        keys << results[index].key;
    }
    m_userDialogs.message(QStringLiteral("Errore Chiudi DG ") + error->describe() +
                              QStringLiteral("\rNon sono state caricate le indagini: ") +
                              keys.join(QStringLiteral(", ")),
                          programTitle(), Icon::Critical);
}

void RequestLoader::reportFinal(const QList<FileResult>& results, const Options& options, bool all)
{
    int end = int(results.size());
    // Example: with five results, the first held file at 3 and a file waiting to be filed at 2,
    // end is 2, so files up to index 1 are reported.
    if (!all) {
        if (const int held = m_batch->firstHeld(); held >= 0)
            end = std::min(end, held);
        for (int index : std::as_const(m_toAttach))
            end = std::min(end, index);
    }
    // m_reported only grows, so each file reaches fileDone once, in index order.
    for (; m_reported < end; ++m_reported)
        if (options.fileDone)
            options.fileDone(results[m_reported]);
}

void RequestLoader::fileAttachments(QList<FileResult>& results)
{
    // The queue is swapped out empty first, so a file is filed at most once.
    for (int index : std::exchange(m_toAttach, {})) {
        FileResult& result = results[index];
        const bool loaded = result.outcome == Outcome::Stored || result.outcome == Outcome::Replaced ||
                            result.outcome == Outcome::Kept;
        if (!loaded)
            continue; // its rows were lost with a failed commit
        // The request is filed under its own key; the root is the local tree in local mode and the
        // shared one otherwise.
        const RequestFolder folder(m_settings.attachmentsFolder, result.key, m_commands,
                                   m_settings.localMode() ? RequestFolder::Root::Local
                                                          : RequestFolder::Root::Share);
        result.attachError = folder.attach(result.path);
        result.attached = result.attachError.isEmpty();
        if (!result.attached)
            m_dialogs.message(QStringLiteral("ALLEGATI Errore: ") + result.attachError, programTitle(),
                              Icon::None);
    }
}

// Between two files no transaction is open: a server connection that was dropped
// (the server restarted) is opened again once, instead of failing every file left.
void RequestLoader::keepConnection()
{
    // Nothing is done for SQLite, while the batch holds an open transaction, or when the ping
    // succeeds.
    if (m_db.engine() == Engine::Sqlite || m_batch->open() || m_db.ping())
        return;
    m_log.write(QStringLiteral(" Connessione al database persa: riapertura"));
    // A failed reopen is only logged, and the file's loading goes on.
    if (auto error = m_db.reopen())
        m_log.write(QStringLiteral(" Riapertura della connessione non riuscita: ") + error->describe());
    else
        m_log.write(QStringLiteral(" Connessione al database riaperta"));
}

RequestLoader::FileResult RequestLoader::loadOne(const QString& path, int index, bool attach)
{
    FileResult result;
    result.path = path;
    const QString shown = QDir::toNativeSeparators(path);

    // A file within the size bound is read once, for its recognition and its parse.
    int number = 0;
    QByteArray bytes;
    bool whole = false;
    Recognition recognition = Recognition::Unreadable;
    {
        // A regular file within the bound is read whole. whole is true only when that read had no
        // error, and only then are the bytes recognised in memory.
        QFile file(path);
        if (QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly) &&
            file.size() <= RequestDocument::maxBytes) {
            bytes = file.read(RequestDocument::maxBytes + 1);
            whole = file.error() == QFileDevice::NoError;
            if (!whole)
                number = errorNumber(file);
            else
                recognition = recogniseBytes(bytes);
        } else if (SignedFile::looksSigned(path, file.isOpen() ? file.peek(64) : QByteArray()) &&
                   file.size() > RequestDocument::maxBytes) {
            // A signed file over the bound is refused here, before any signature check; peek reads
            // the first 64 bytes only when the file is open.
            m_dialogs.message(
                QStringLiteral("Il file firmato : ") + shown +
                    QStringLiteral(" supera la dimensione massima di %1 MB e non è stato caricato.")
                        .arg(RequestDocument::maxBytes / (1024 * 1024)),
                QStringLiteral("Errore caricamento indagine"), Icon::Critical);
            result.outcome = Outcome::Refused;
            result.detail = QStringLiteral("file firmato troppo grande");
            return result;
        } else {
            // Anything else, such as an unreadable path or an unsigned file over the bound, is
            // recognised line by line from disk, with errorNumber's number on failure.
            recognition = recognise(path, &number);
        }
    }
    // A signed file: its signature is checked and its content is what gets loaded;
    // the signed file itself is what gets attached.
    if (whole && SignedFile::looksSigned(path, bytes)) {
        // Only a file read whole is opened here. Its content is recognised again, because the
        // first recognition saw only the envelope's bytes.
        const SignedFile::Result opened = SignedFile::open(bytes, SignedFile::trustedFolder(m_settings));
        if (!opened.intact) {
            m_log.write(QStringLiteral("File firmato rifiutato: ") + path + QStringLiteral(" - ") +
                        opened.error);
            m_dialogs.message(QStringLiteral("Il file firmato : ") + shown +
                                  QStringLiteral(" non è stato caricato: ") + opened.error,
                              QStringLiteral("Errore caricamento indagine"), Icon::Critical);
            result.outcome = Outcome::Refused;
            result.detail = opened.error;
            return result;
        }
        result.signature = opened.describe();
        m_log.write(QStringLiteral("File firmato: ") + path + QStringLiteral(" - ") + result.signature);
        bytes = opened.content;
        recognition = recogniseBytes(bytes);
    }
    switch (recognition) {
    case Recognition::Unreadable:
        // An unreadable file gets two messages: its error number, then the explanation of what a
        // request file is.
        m_dialogs.message(QStringLiteral("Errore runtime num, ") + QString::number(number) +
                              QStringLiteral("  nel caricamento del file: ") + shown,
                          programTitle(), Icon::None);
        notARequest(shown);
        result.outcome = Outcome::Unreadable;
        result.detail = QStringLiteral("file non leggibile (errore %1)").arg(number);
        return result;
    case Recognition::NotRequest:
        notARequest(shown);
        result.outcome = Outcome::NotRequest;
        return result;
    case Recognition::Request:
        break;
    }

    QString reason;
    // A file read whole is parsed from memory; otherwise parseFile reads the path and refuses a
    // file over the bound by its size.
    const auto doc =
        whole ? RequestDocument::parse(bytes, &reason) : RequestDocument::parseFile(path, &reason);
    // The raw bytes are released before storage runs, so only the parsed tree stays in memory.
    bytes = QByteArray();
    if (!doc) {
        m_dialogs.message(QStringLiteral("Errore lettura file: ") + reason + QStringLiteral("\rFile: ") +
                              shown,
                          QStringLiteral("Errore caricamento"), Icon::Warning);
        result.outcome = Outcome::NotWellFormed;
        result.detail = reason;
        return result;
    }

    // The summary, the subject copy, the duplicate question and the attachment all
    // belong to the one request of a file: a file holding several is refused whole.
    if (const int requests = RequestWalk::requestCount(*doc); requests > 1) {
        m_dialogs.message(QStringLiteral("Il file : ") + shown + QStringLiteral(" contiene ") +
                              QString::number(requests) +
                              QStringLiteral(" indagini: ogni indagine va caricata dal proprio file. "
                                             "Il file non è stato caricato."),
                          QStringLiteral("Errore caricamento indagine"), Icon::Critical);
        result.outcome = Outcome::Refused;
        result.detail = QStringLiteral("il file contiene %1 indagini").arg(requests);
        return result;
    }

    // The connection is checked once per file, just before its storage starts.
    keepConnection();
    RequestStorage& storage = *m_storage;
    // begin, run and finish must come in this order on the one shared storage: begin takes this
    // file's shown name and index, and finish yields the outcome.
    storage.begin(shown, index);
    RequestWalk(*doc, storage).run();
    switch (storage.finish()) {
    case RequestStorage::Outcome::Stored:
        result.outcome = Outcome::Stored;
        break;
    case RequestStorage::Outcome::Replaced:
        result.outcome = Outcome::Replaced;
        break;
    case RequestStorage::Outcome::Kept:
        result.outcome = Outcome::Kept;
        break;
    // Refused and Failed return without a key, so such files are never queued for filing, while
    // Kept keeps its key and warnings and can be filed.
    case RequestStorage::Outcome::Refused:
        result.outcome = Outcome::Refused;
        result.detail = storage.problem();
        return result;
    case RequestStorage::Outcome::Failed:
        result.outcome = Outcome::Failed;
        result.detail = storage.problem();
        return result;
    }
    result.key = storage.key();
    result.warnings = storage.warnings();

    // Filed once the request is committed (fileAttachments).
    if (attach)
        m_toAttach << index;
    return result;
}

} // namespace vespo
