/*
 * Loads diagnostic receipt files into the request table. load walks the chosen paths, and loadOne
 * reads each one, opens a signed envelope, then recognises and parses the receipt. store writes
 * the receipt's values into every A_DATIGENERALI row it names, inside that file's unit of the
 * shared LoadBatch. The batch is committed after a single file, whenever it reports itself due,
 * and once at the end; each commit is followed by fileAttachments, which files only receipts still
 * Matched. commit turns the files a failed commit lost into failures, so the counters built last
 * in load count only rows that were kept.
 */
#include "ReceiptLoader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "LoadBatch.h"
#include "ReceiptDocument.h"
#include "RequestDocument.h"
#include "RequestFolder.h"
#include "Schema.h"
#include "SignedFile.h"

namespace vespo {

namespace {

// The table whose column widths fit looks up through Schema.
const QString generalTable = QStringLiteral("A_DATIGENERALI");
const QString receiptTitle = QStringLiteral("Errore caricamento ricevuta");

// Every file that was read and carried the receipt mark counts as a receipt, whatever happened
// after: NotWellFormed, NoOperator, NoMatch, Failed and Matched all add to Counters::receipts.
bool recognised(ReceiptLoader::Outcome outcome)
{
    return outcome != ReceiptLoader::Outcome::NotReceipt && outcome != ReceiptLoader::Outcome::Unreadable;
}

// The file's bytes up to the size bound of an XML file (one more byte, so that a
// larger file is refused by the reader); nullopt with the reason when it cannot be read.
std::optional<QByteArray> readHead(const QString& path, QString* error)
{
    QFile file(path);
    // A directory and a missing path are both refused before opening, with reasons that tell them
    // apart: an existing path that is no regular file gets the first message.
    if (!QFileInfo(path).isFile()) {
        *error =
            QFileInfo::exists(path) ? QStringLiteral("non è un file") : QStringLiteral("file non trovato");
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return std::nullopt;
    }
    QByteArray bytes = file.read(RequestDocument::maxBytes + 1);
    // A read error after a partial read is still a failure, and the bytes read so far are dropped.
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return std::nullopt;
    }
    return bytes;
}

} // namespace

// A file counts as failed unless it matched; a matched receipt whose filing under its request went
// wrong is failed too, although its rows were stored.
bool ReceiptLoader::FileResult::failed() const
{
    return outcome != Outcome::Matched || !attachError.isEmpty();
}

// m_dialogs is bound to the BatchDialogs wrapper, not to the caller's dialogs, so every message
// the loader shows goes through the object built around the batch. m_batch must exist before
// m_batchDialogs, and the class's member order ensures this.
ReceiptLoader::ReceiptLoader(Database& db, Dialogs& dialogs, const RunSettings& settings, DebugLog log,
                             const FileCommands& commands)
    : m_db(db), m_batch(std::make_unique<LoadBatch>(db)),
      m_batchDialogs(std::make_unique<BatchDialogs>(dialogs, *m_batch)), m_dialogs(*m_batchDialogs),
      m_settings(settings), m_log(std::move(log)), m_commands(commands)
{
}

ReceiptLoader::~ReceiptLoader() = default;

ReceiptLoader::Result ReceiptLoader::load(const QStringList& paths, bool attach,
                                          const std::function<void(int, int, const QString&)>& progress)
{
    Result result;
    // m_attach is read by loadOne for every file of this call.
    m_attach = attach;
    m_find = m_db.prepare(QStringLiteral("SELECT DIA_RICEVUTA FROM A_DATIGENERALI WHERE CODICE_UNIVOCO=?"));
    m_update = m_db.prepare(
        QStringLiteral("UPDATE A_DATIGENERALI SET DIA_DATA=?, DIA_ESITO=?, DIA_RICEVUTA=?, DIA_INDIRIZZO=?, "
                       "DIA_IDMSG=?, DIA_OGGETTO=?, DIA_ANOMALIA=? WHERE CODICE_UNIVOCO=?"));
    const int total = int(paths.size());
    for (int i = 0; i < total; ++i) {
        if (progress)
            progress(i, total, paths[i]);
        // One file chosen: the messages name it by its full path; several: by their names.
        const QString shown =
            total == 1 ? QDir::toNativeSeparators(paths[i]) : QFileInfo(paths[i]).fileName();
        result.files << loadOne(paths[i], shown, i);
        // With one file the batch is committed at once; otherwise only when it reports itself due.
        // Filing waits for that commit because fileAttachments files only receipts that are still
        // Matched.
        if (total == 1 || m_batch->due()) {
            commit(result.files);
            fileAttachments(result.files);
        }
    }
    // The final commit and filing cover the files left since the last due commit; when the loop
    // already committed them, fileAttachments finds an empty queue.
    commit(result.files);
    fileAttachments(result.files);
    if (progress)
        progress(total, total, QString());

    // Counters are built only after every commit, so a file that a commit lost is already Failed
    // and adds nothing to updated, positive or firstTime. Example: one NotReceipt file, one
    // Matched file with 2 keys (1 positive, 2 first time) and one NoMatch file give receipts 2,
    // updated 2, positive 1 and firstTime 2.
    for (const FileResult& file : std::as_const(result.files)) {
        if (recognised(file.outcome))
            ++result.counters.receipts;
        if (file.outcome != Outcome::Matched)
            continue;
        result.counters.updated += int(file.keys.size());
        result.counters.positive += file.positive;
        result.counters.firstTime += file.firstTime;
    }
    // The message is shown when paths were given but no row was updated, including a run where
    // every file failed or was no receipt.
    if (!paths.isEmpty() && !result.anyMatched())
        m_dialogs.message(noMatchMessage(), QStringLiteral("Caricamento Diagnositici"), Icon::Critical);
    return result;
}

ReceiptLoader::FileResult ReceiptLoader::loadOne(const QString& path, const QString& shown, int index)
{
    FileResult result;
    result.path = path;

    QString reason;
    auto bytes = readHead(path, &reason);
    if (!bytes) {
        m_dialogs.message(QStringLiteral("Il file : ") + shown + QStringLiteral(" non può essere letto: ") +
                              reason,
                          receiptTitle, Icon::Warning);
        result.outcome = Outcome::Unreadable;
        result.detail = reason;
        return result;
    }
    // A signed receipt: the signature is checked and its content is the receipt.
    if (SignedFile::looksSigned(path, *bytes)) {
        SignedFile::Result opened;
        // A signed file read to maxBytes + 1 bytes is over the bound; it gets an error instead of
        // being opened, so it is never verified.
        if (bytes->size() > RequestDocument::maxBytes)
            opened.error = QStringLiteral("il file supera la dimensione massima");
        else
            opened = SignedFile::open(*bytes, SignedFile::trustedFolder(m_settings));
        if (!opened.intact) {
            m_log.write(QStringLiteral("File firmato rifiutato: ") + path + QStringLiteral(" - ") +
                        opened.error);
            m_dialogs.message(QStringLiteral("Il file firmato : ") + shown +
                                  QStringLiteral(" non è stato caricato: ") + opened.error,
                              receiptTitle, Icon::Critical);
            result.outcome = Outcome::Unreadable;
            result.detail = opened.error;
            return result;
        }
        result.signature = opened.describe();
        m_log.write(QStringLiteral("File firmato: ") + path + QStringLiteral(" - ") + result.signature);
        // From here the verified content stands for the file for recognition and parsing, while
        // result.path still names the signed file for filing.
        bytes = opened.content;
    }
    // A file that is no receipt is reported with no icon and does not count as a receipt.
    if (!ReceiptDocument::looksLikeReceipt(*bytes)) {
        m_dialogs.message(QStringLiteral("Il file : ") + shown +
                              QStringLiteral(" non è una RICEVUTA di DIAGNOSTICO. "),
                          receiptTitle, Icon::None);
        result.outcome = Outcome::NotReceipt;
        return result;
    }

    const auto receipt = ReceiptDocument::parse(*bytes, &reason);
    if (!receipt) {
        m_dialogs.message(QStringLiteral("Il file non è nel formato corretto.\r") + reason +
                              QStringLiteral("\rFile: ") + shown,
                          QStringLiteral("Errore caricamento"), Icon::Warning);
        result.outcome = Outcome::NotWellFormed;
        result.detail = reason;
        return result;
    }
    // Keys are built from the operator code, so without it no row could match; only this file
    // stops, and the loading goes on with the next.
    if (receipt->operatorCode().isEmpty()) {
        m_dialogs.message(
            QStringLiteral("Non trovato nei diagnostici riferimenti al codice fiscale operatore. "
                           "Procedura annullata"),
            programTitle(), Icon::None);
        result.outcome = Outcome::NoOperator;
        return result;
    }
    // NoMatch is the default from here on: a receipt naming no request, or naming only requests
    // absent from the table, ends as NoMatch without an error.
    result.outcome = Outcome::NoMatch;
    // With no request identifiers the batch is not touched at all.
    if (receipt->requestIds().isEmpty())
        return result;

    m_log.write(QStringLiteral("Caricamento ricevuta: ") + path);
    // The file's rows form a unit of the batch keyed by its index. endFile is always called, with
    // whether store succeeded, and its own error is kept only when nothing failed before it.
    std::optional<DbError> error = m_batch->beginFile(index);
    if (!error)
        error = store(*receipt, result);
    if (auto endError = m_batch->endFile(!error); endError && !error)
        error = endError;
    // On failure the keys and counts are cleared, so the result shows nothing updated for this
    // file.
    if (error) {
        result.outcome = Outcome::Failed;
        result.detail = error->describe();
        result.keys.clear();
        result.positive = result.firstTime = 0;
        m_log.write(QStringLiteral("Ricevuta non caricata: ") + path + QStringLiteral(" - ") + result.detail);
        m_dialogs.message(QStringLiteral("Errore: ") + error->describe(), programTitle(), Icon::None);
        return result;
    }
    // Matched needs at least one updated row; a receipt whose requests were all absent stays
    // NoMatch although its unit was begun and ended. Only matched files are queued for filing, by
    // their index into the results list.
    if (!result.keys.isEmpty()) {
        result.outcome = Outcome::Matched;
        if (m_attach)
            m_toAttach << index;
    }
    return result;
}

std::optional<DbError> ReceiptLoader::store(const ReceiptDocument& receipt, FileResult& result)
{
    // Each value is fitted to its column once, before any row is touched, so one list serves every
    // request of the receipt.
    const QString outcome = fit(QStringLiteral("DIA_ESITO"), receipt.outcome());
    // The anomaly is kept for any outcome that is not exactly "OK"; the positive count trims.
    const QString anomaly =
        outcome == QLatin1String("OK")
            ? QString(QStringLiteral(""))
            : fit(QStringLiteral("DIA_ANOMALIA"), receipt.value(QStringLiteral("DESCRIZIONE_ANOMALIA")));
    // Example: an outcome of " OK" is not exactly "OK", so its anomaly is stored, yet after
    // trimming it counts as positive.
    const bool positive = outcome.trimmed() == QLatin1String("OK");
    const QVariantList values{
        fit(QStringLiteral("DIA_DATA"), receipt.value(QStringLiteral("DATA_ELABORAZIONE"))),
        outcome,
        fit(QStringLiteral("DIA_RICEVUTA"), receipt.value(QStringLiteral("IDENTIFICATIVO_RICEVUTA"))),
        fit(QStringLiteral("DIA_INDIRIZZO"), receipt.value(QStringLiteral("INDIRIZZO"))),
        fit(QStringLiteral("DIA_IDMSG"), receipt.value(QStringLiteral("MSG_ID"))),
        fit(QStringLiteral("DIA_OGGETTO"), receipt.value(QStringLiteral("OGGETTO"))),
        anomaly};

    const QString operatorCode = receipt.operatorCode();
    for (const QString& id : receipt.requestIds()) {
        // Example: operator code "X" and request identifier "7" give the key "X-7".
        const QString key = operatorCode + QLatin1Char('-') + id;
        if (!m_find.exec({key}))
            return m_find.error();
        // An identifier with no row is skipped: it is not counted and is no error.
        if (!m_find.next())
            continue;
        // The row is read before it is updated, so firstTime counts requests whose DIA_RICEVUTA
        // was blank before this receipt.
        const bool firstReceipt = m_find.value(0).toString().trimmed().isEmpty();
        // Read to its end, so that no reading is pending when the file's savepoint is released.
        while (m_find.next()) {
        }
        // The key is bound last, after the seven DIA_ values in the order of the SET list; the
        // list is copied, so values stays unchanged for the next request.
        if (!m_update.exec(QVariantList(values) << key))
            return m_update.error();
        m_log.write(QStringLiteral("Ricevuta registrata per l'indagine ") + key + QStringLiteral(": ") +
                    outcome);
        // A request named twice in one receipt is updated twice and appears twice in keys, adding
        // to the counts both times.
        result.keys << key;
        result.positive += positive ? 1 : 0;
        result.firstTime += firstReceipt ? 1 : 0;
    }
    return std::nullopt;
}

// Intake's rule for a value longer than its column: cut to the width, the cut logged.
QString ReceiptLoader::fit(const QString& column, const QString& value) const
{
    const Column* c = Schema::table(generalTable).column(column);
    // A width of 0, used when the column is missing from the schema or is not text, turns cutting
    // off.
    const int width = c && c->type == ColumnType::Text ? c->width : 0;
    // A null value becomes an empty string, so no bound parameter is null. Example: with width 10
    // and a 14-character value, the log names the column, the value, 14 and 10, and the first 10
    // characters are kept.
    if (width <= 0 || value.size() <= width)
        return value.isNull() ? QStringLiteral("") : value;
    m_log.write(QStringLiteral("(CAMPOTRONCATO:) ") + column + QStringLiteral(" (VALORE:) ") + value +
                QStringLiteral(" (LUNGHEZZA:) ") + QString::number(value.size()) +
                QStringLiteral(" (MASSIMO:) ") + QString::number(width));
    return value.left(width);
}

void ReceiptLoader::commit(QList<FileResult>& results)
{
    // The error comes from the batch's commit, or else from one that BatchDialogs recorded. The
    // lost indices are always taken, so they do not carry over to the next commit.
    std::optional<DbError> error = m_batch->commit();
    if (!error)
        error = m_batchDialogs->takeCommitError();
    const QList<int> lost = m_batch->takeLost();
    // Nothing is reported when the commit succeeded or when it lost no file.
    if (!error || lost.isEmpty())
        return;
    for (int index : lost) {
        // Indices outside the results list are ignored.
        if (index < 0 || index >= results.size())
            continue;
        FileResult& result = results[index];
        result.outcome = Outcome::Failed;
        result.detail = error->describe();
        result.keys.clear();
        result.positive = result.firstTime = 0;
        // A lost file is taken off the filing queue, so its receipt is not filed under a request
        // whose row it no longer updates.
        m_toAttach.removeAll(index);
    }
    m_dialogs.message(QStringLiteral("Errore: ") + error->describe(), programTitle(), Icon::None);
}

void ReceiptLoader::fileAttachments(QList<FileResult>& results)
{
    // The queue is swapped out empty first, so each queued file is filed at most once; a queued
    // file that is no longer Matched is skipped.
    for (int index : std::exchange(m_toAttach, {})) {
        FileResult& result = results[index];
        if (result.outcome != Outcome::Matched)
            continue;
        // The receipt is filed under the last key it matched, and keys is never empty for a
        // Matched file. The root is the local tree in local mode and the shared one otherwise.
        const RequestFolder folder(m_settings.attachmentsFolder, result.keys.last(), m_commands,
                                   m_settings.localMode() ? RequestFolder::Root::Local
                                                          : RequestFolder::Root::Share);
        result.attachError = folder.attach(result.path);
        // attached and attachError are set together; a failed filing makes FileResult::failed true
        // while the rows stay stored.
        result.attached = result.attachError.isEmpty();
        if (!result.attached)
            m_dialogs.message(QStringLiteral("ALLEGATI Errore: ") + result.attachError, programTitle(),
                              Icon::None);
    }
}

} // namespace vespo
