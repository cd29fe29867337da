/*
 * Loads a certified mail message, from a file or from its bytes. The message is parsed, each
 * attachment is saved under a sanitised name in a temporary folder, and the attachments are sorted
 * by content into requests, receipts and others. Requests go to RequestLoader and receipts to
 * ReceiptLoader. For each distinct request key that loaded, fillEnvelope writes the delivery day
 * and the sender into A_DATIGENERALI, and the other attachments are filed in that request's
 * folder. Each failure goes to the log and to the user through report, and MessageResult collects
 * the outcome of every file for the caller.
 */
#include "MailLoader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "PecMessage.h"
#include "ReceiptDocument.h"
#include "RequestFolder.h"
#include "Schema.h"
#include "SignedFile.h"

namespace vespo {

namespace {

const QString mailTitle = QStringLiteral("Caricamento messaggio PEC");

bool loaded(RequestLoader::Outcome outcome)
{
    using O = RequestLoader::Outcome;
    // Kept counts as loaded: the stored request stays, so the message's envelope and attachments
    // still go to it.
    return outcome == O::Stored || outcome == O::Replaced || outcome == O::Kept;
}

// The name an attachment is saved under: its plain file name, or a made-up one when
// the message gives a path, a reserved name or one already used.
QString safeName(const QString& given, int index, QStringList& used)
{
    // Backslashes become slashes first, so a Windows path also reduces to its last part, as in
    // "a\b\x.xml" giving "x.xml".
    QString name =
        QFileInfo(QString(given).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName().trimmed();
    // A refused or over-long name becomes allegato_N, with N counted from 1 in message order; the
    // third attachment gives allegato_3.
    if (!RequestFolder::isPlainName(name) || name.size() > 200)
        name = QStringLiteral("allegato_%1").arg(index + 1);
    // The comparison ignores case; a second "X.xml" at index 1 becomes "2_X.xml".
    if (used.contains(name, Qt::CaseInsensitive))
        name = QStringLiteral("%1_%2").arg(index + 1).arg(name);
    used << name;
    return name;
}

enum class Kind
{
    Request,
    Receipt,
    Other
};

// What an attachment is, by its content (a signed one by what it holds).
Kind kindOf(const QString& name, const QByteArray& data)
{
    QByteArray content = data;
    if (SignedFile::looksSigned(name, data)) {
        const SignedFile::Result opened = SignedFile::open(data, QString());
        // A signed XML file whose signature fails is refused by the request loading, with its reason.
        if (!opened.intact)
            return name.contains(QLatin1String(".xml"), Qt::CaseInsensitive) ? Kind::Request : Kind::Other;
        // The checks below look at what the signed file holds, not at its signed wrapper.
        content = opened.content;
    }
    // "DIAGNOSTICO" first: a receipt may name the requests ("INDAGINE") it answers.
    if (ReceiptDocument::looksLikeReceipt(content))
        return Kind::Receipt;
    if (RequestLoader::recognise(content) == RequestLoader::Recognition::Request)
        return Kind::Request;
    return Kind::Other;
}

} // namespace

bool MailLoader::MessageResult::failed() const
{
    // problem is also set when some attachments were refused or the envelope could not be
    // recorded, so the message counts as failed even if every file loaded.
    if (!problem.isEmpty() || !fileErrors.isEmpty())
        return true;
    for (const auto& r : requests)
        if (!loaded(r.outcome))
            return true;
    for (const auto& r : receipts)
        if (r.failed()) // a receipt that closed nothing waits for its request
            return true;
    return false;
}

MailLoader::MailLoader(Database& db, Dialogs& dialogs, const RunSettings& settings, DebugLog log,
                       const FileCommands& commands)
    : m_db(db), m_dialogs(dialogs), m_settings(settings), m_log(std::move(log)), m_commands(commands)
{
}

void MailLoader::report(const MessageResult& result, const QString& why)
{
    m_log.write(QStringLiteral("Messaggio non caricato: ") + result.name + QStringLiteral(" - ") + why);
    m_dialogs.message(QStringLiteral("Il messaggio : ") + result.name + QLatin1Char(' ') + why, mailTitle,
                      Icon::Warning);
}

MailLoader::MessageResult MailLoader::loadFile(const QString& path, bool attach)
{
    QFile file(path);
    const QString shown = QDir::toNativeSeparators(path);
    // isFile rejects folders and missing paths before the open is tried.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        MessageResult result;
        result.name = shown;
        result.problem = QStringLiteral("non può essere letto");
        report(result, result.problem);
        return result;
    }
    // The size is checked before reading, so an oversized file is never read into memory; the
    // limit is shown in whole MB by integer division.
    if (file.size() > PecMessage::maxBytes) {
        MessageResult result;
        result.name = shown;
        result.problem =
            QStringLiteral("supera la dimensione massima di %1 MB").arg(PecMessage::maxBytes / (1024 * 1024));
        report(result, result.problem);
        return result;
    }
    // Reading at most maxBytes + 1 bytes bounds memory even if the file grew after the size check,
    // and the extra byte leaves such growth visible to the parser.
    return loadMessage(shown, file.read(PecMessage::maxBytes + 1), attach);
}

MailLoader::MessageResult MailLoader::loadMessage(const QString& name, const QByteArray& bytes, bool attach)
{
    MessageResult result;
    result.name = name;
    QString reason;
    const auto message = PecMessage::parse(bytes, &reason);
    if (!message) {
        result.problem = reason;
        report(result, QStringLiteral("non è stato caricato: ") + reason);
        return result;
    }
    m_log.write(QStringLiteral("Messaggio: ") + name + QStringLiteral(" - mittente ") + message->sender() +
                QStringLiteral(" - ") + QString::number(message->attachments().size()) +
                QStringLiteral(" allegati"));

    // The attachments are saved in a folder of their own for the loadings to read,
    // each under a plain name: nothing of a name given by the message leaves it.
    QTemporaryDir folder;
    // The folder and its files are removed when this function returns, so every loading must
    // finish here and the reported paths are rewritten by shownPath.
    if (!folder.isValid()) {
        result.problem = QStringLiteral("cartella temporanea non disponibile: ") + folder.errorString();
        report(result, QStringLiteral("non è stato caricato: ") + result.problem);
        return result;
    }
    QStringList used;
    QStringList requests, receipts, others, otherNames;
    const auto& attachments = message->attachments();
    for (int i = 0; i < attachments.size(); ++i) {
        const QString fileName = safeName(attachments[i].name, i, used);
        const QString path = QDir(folder.path()).filePath(fileName);
        QFile out(path);
        // A short write counts as a failure, and the whole message is dropped at the first
        // attachment that cannot be saved, before any loading starts.
        if (!out.open(QIODevice::WriteOnly) || out.write(attachments[i].data) != attachments[i].data.size()) {
            result.problem = QStringLiteral("impossibile salvare l'allegato ") + fileName;
            report(result, QStringLiteral("non è stato caricato: ") + result.problem);
            return result;
        }
        out.close();
        switch (kindOf(fileName, attachments[i].data)) {
        case Kind::Request:
            requests << path;
            break;
        case Kind::Receipt:
            receipts << path;
            break;
        case Kind::Other:
            others << path;
            otherNames << fileName;
            break;
        }
    }
    // A message holding only other attachments loads nothing; the parser's refusals are reported
    // instead of the generic text when there are any.
    if (requests.isEmpty() && receipts.isEmpty()) {
        result.problem =
            message->refused().isEmpty()
                ? QStringLiteral("non contiene indagini né ricevute da caricare")
                : QStringLiteral("allegati non caricati: ") + message->refused().join(QStringLiteral("; "));
        report(result, result.problem);
        return result;
    }
    // Refusals alongside loadable files are reported and mark the message as failed, but the
    // loading goes on.
    if (!message->refused().isEmpty()) {
        result.problem =
            QStringLiteral("allegati non caricati: ") + message->refused().join(QStringLiteral("; "));
        report(result, result.problem);
    }

    // The file is named through the message, as in "m.eml" with "x.xml" giving "m.eml/x.xml",
    // because the temporary path no longer exists afterwards.
    const auto shownPath = [&](const QString& path) {
        return name + QLatin1Char('/') + QFileInfo(path).fileName();
    };
    if (!requests.isEmpty()) {
        RequestLoader loader(m_db, m_dialogs, m_settings, m_log, m_commands);
        RequestLoader::Options options;
        options.attach = attach;
        result.requests = loader.load(requests, options);
        QStringList keys;
        for (auto& r : result.requests) {
            // When several files load under one key, its envelope is written and the other
            // attachments are filed only once.
            if (loaded(r.outcome) && !keys.contains(r.key)) {
                keys << r.key;
                fillEnvelope(r.key, *message, result);
            }
            r.path = shownPath(r.path);
        }
        // Every other attachment is filed in the folder of each loaded request, so a message with
        // two requests puts a copy in both.
        for (const QString& key : std::as_const(keys)) {
            const RequestFolder requestFolder(m_settings.attachmentsFolder, key, m_commands,
                                              m_settings.localMode() ? RequestFolder::Root::Local
                                                                     : RequestFolder::Root::Share);
            for (int i = 0; i < others.size(); ++i) {
                const QString error = requestFolder.attach(others[i], otherNames[i]);
                if (error.isEmpty())
                    result.filed << otherNames[i];
                else
                    result.fileErrors << otherNames[i] + QStringLiteral(": ") + error;
            }
        }
        // All filing errors are shown in one message, one per line.
        if (!result.fileErrors.isEmpty())
            m_dialogs.message(QStringLiteral("ALLEGATI Errore: ") + result.fileErrors.join(QLatin1Char('\r')),
                              programTitle(), Icon::None);
    }
    if (!receipts.isEmpty()) {
        ReceiptLoader loader(m_db, m_dialogs, m_settings, m_log, m_commands);
        result.receipts = loader.load(receipts, attach).files;
        for (auto& r : result.receipts)
            r.path = shownPath(r.path);
    }
    return result;
}

void MailLoader::fillEnvelope(const QString& key, const PecMessage& message, MessageResult& result)
{
    if (message.delivered().isValid()) {
        // Only the day is kept: a message delivered at 14:32 is stored as midnight of that day.
        const QDateTime day(message.delivered().date(), QTime(0, 0));
        // The IS NULL condition keeps a received date that is already stored.
        if (auto error = m_db.exec(QStringLiteral("UPDATE A_DATIGENERALI SET INDAGINE_DATARIC=? "
                                                  "WHERE CODICE_UNIVOCO=? AND INDAGINE_DATARIC IS NULL"),
                                   {day, key}))
            result.problem = QStringLiteral("data di ricezione non registrata: ") + error->describe();
    }
    QString sender = message.sender();
    // The sender is cut to the column's width; with no column or a width of 0 it is written whole.
    if (const Column* c =
            Schema::table(QStringLiteral("A_DATIGENERALI")).column(QStringLiteral("INDAGINE_PEC"));
        c && c->width > 0)
        sender = sender.left(c->width);
    // A different address that is already stored stays; only a Null or empty column is filled.
    if (!sender.isEmpty())
        if (auto error =
                m_db.exec(QStringLiteral("UPDATE A_DATIGENERALI SET INDAGINE_PEC=? WHERE CODICE_UNIVOCO=? "
                                         "AND (INDAGINE_PEC IS NULL OR INDAGINE_PEC=?)"),
                          {sender, key, QStringLiteral("")}))
            result.problem = QStringLiteral("indirizzo PEC non registrato: ") + error->describe();
    // The log shows the sender as written, after any cut, and an empty date when the delivery time
    // is invalid.
    m_log.write(QStringLiteral("Busta PEC per l'indagine ") + key + QStringLiteral(": ricevuta il ") +
                message.delivered().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + QStringLiteral(" da ") +
                sender);
}

} // namespace vespo
