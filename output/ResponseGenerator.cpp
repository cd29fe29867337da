/*
 * Produces one request's response file and records it in the request row. run checks the selection
 * and, for positive-only runs, that accounts or off-account transactions exist; it then settles
 * the path, loads the row, adjusts its values and hands it to produce. produce writes and
 * validates the document in a temporary file, updates the row and the A_OPERAZIONI defaults in a
 * transaction, renames the file into place and commits last, undoing the file on failure.
 * Attachment and the completion message follow only a successful write.
 */
#include "ResponseGenerator.h"

#include <cstdio>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include "Conversions.h"
#include "Platform.h"
#include "ResponseAttachmentChoice.h"
#include "ResponseSchema.h"
#include "ResponseWriter.h"
#include "SettingsStore.h"
#include "TableCursor.h"
#include "ValidatedOutput.h"

namespace vespo {

namespace {

// Reports through found whether the table holds any row for the code, and returns the database
// error text, empty when the query succeeded.
QString tableHasRows(Database& db, const QString& table, const QString& code, bool* found)
{
    Query q = db.query(QStringLiteral("SELECT CODICE_UNIVOCO FROM ") + table +
                           QStringLiteral(" WHERE CODICE_UNIVOCO=?"),
                       {code});
    *found = q.ok() && q.next();
    return q.error() ? q.error()->describe() : QString();
}

// Why a file cannot be created in a folder, in the user's words.
QString folderProblem(const QString& path)
{
    // The folder checked is the one that would hold the file. An empty result means none of the
    // three problems was found, and callers then fall back to the system's own error text.
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (!folder.exists())
        return QStringLiteral("la cartella ") + QDir::toNativeSeparators(folder.filePath()) +
               QStringLiteral(" non esiste");
    if (!folder.isDir())
        return QDir::toNativeSeparators(folder.filePath()) + QStringLiteral(" non è una cartella");
    if (!folder.isWritable())
        return QStringLiteral("la cartella ") + QDir::toNativeSeparators(folder.filePath()) +
               QStringLiteral(" non è scrivibile");
    return {};
}

} // namespace

ResponseGenerator::ResponseGenerator(Database& db, Dialogs& dialogs, const RunSettings& settings, Hooks hooks)
    : m_db(db), m_dialogs(dialogs), m_settings(settings), m_hooks(std::move(hooks))
{
}

// Lines are joined with carriage returns: a blank line, "Documento <path> creato.", a line of ten
// spaces, the banner, a line of twelve spaces and the closing instruction. Positive mode ignores
// documents; the two short banners are padded with 44 spaces, the documentation one with 32.
QString ResponseGenerator::completionText(const QString& path, Mode mode, bool documents)
{
    const QString cr = QStringLiteral("\r");
    QString banner = QString(44, QLatin1Char(' ')) + QStringLiteral("*** RISPOSTA POSITIVA  ***");
    QString last = QStringLiteral(
        "Firmare DIGITALMENTE il documento e spedire via PEC al mittente dell''indagine ricevuta");
    if (mode == Mode::NegativeOrDocuments && !documents) {
        banner = QString(44, QLatin1Char(' ')) + QStringLiteral("*** RISPOSTA NEGATIVA  ***");
    } else if (mode == Mode::NegativeOrDocuments) {
        banner = QString(32, QLatin1Char(' ')) + QStringLiteral("*** RISPOSTA ULTERIORE DOCUMENTAZIONE ***");
        last += QStringLiteral(" insieme alla documentazione richiesta.");
    }
    return QStringLiteral(" ") + cr + QStringLiteral("Documento ") + path + QStringLiteral(" creato.") + cr +
           QString(10, QLatin1Char(' ')) + cr + banner + cr + QString(12, QLatin1Char(' ')) + cr + last;
}

ResponseGenerator::Result ResponseGenerator::run(const QString& code, Mode mode, const Options& options)
{
    Result result;
    if (code.isEmpty()) {
        m_dialogs.message(QStringLiteral("Selezionare una indagine prima di creare la risposta"),
                          QStringLiteral("Indagine non selezionata"), Icon::Information);
        result.outcome = Outcome::NotSelected;
        return result;
    }
    if (options.positiveOnly) {
        bool found = false;
        QString error = tableHasRows(m_db, QStringLiteral("B_RAPPORTI"), code, &found);
        // B_OEXTRA is queried only when B_RAPPORTI had no row and no error, so one row in either
        // table is enough.
        if (!found && error.isEmpty())
            error = tableHasRows(m_db, QStringLiteral("B_OEXTRA"), code, &found);
        if (!error.isEmpty()) {
            m_dialogs.message(QStringLiteral("Risposta non creata: errore del database: ") + error,
                              completionTitle(), Icon::Critical);
            result.reason = error;
            return result;
        }
        if (!found) {
            m_dialogs.message(QStringLiteral("Per l'indagine selezionata NON è stata registrata una risposta "
                                             "positiva. Funzione Annullata."),
                              QStringLiteral("Riposta POSITIVA non registrata"), Icon::Information);
            result.outcome = Outcome::NoPositiveAnswer;
            return result;
        }
    }

    // From here a run that stops short of a file is a failure for the callers.
    QString path = options.path;
    // A given path skips both the save dialog and the overwrite question, so an existing file is
    // replaced.
    if (path.isEmpty()) {
        const auto chosen = askPath(code, result);
        if (!chosen)
            return result;
        path = *chosen;
    }
    path = QFileInfo(path).absoluteFilePath();
    result.path = path;

    TableCursor rows(m_db, QStringLiteral("A_DATIGENERALI"),
                     QStringLiteral("SELECT * FROM A_DATIGENERALI WHERE CODICE_UNIVOCO=?"));
    if (!rows.exec({code}) || !rows.next()) {
        // A missing row without an error gives NotFound with no message; a database error is both
        // reported in reason and shown.
        result.outcome = rows.error() ? Outcome::Failed : Outcome::NotFound;
        result.failed = true;
        if (rows.error()) {
            result.reason = QStringLiteral("errore del database: ") + rows.error()->describe();
            m_dialogs.message(QStringLiteral("Risposta non creata: ") + result.reason, completionTitle(),
                              Icon::Critical);
        }
        return result;
    }
    // The row's values are changed by set below and read back by produce with text, so the
    // adjusted values go into both the document and the UPDATE.
    StoredRow row(rows.statement(), rows.table());
    if (mode == Mode::Positive && row.text(QStringLiteral("DATA_RISPOSTA")).trimmed().isEmpty()) {
        m_dialogs.message(
            QStringLiteral("Per l'indagine selezionata non è stata registrata una risposta OPPURE non "
                           "sono stati registrati correttamente i SOGGETTI."),
            QStringLiteral("Risposta non trovata"), Icon::Information);
        result.outcome = Outcome::NotRegistered;
        return result;
    }
    result.started = true;

    for (const QString& column : {QStringLiteral("NUMERO_PROGRESSIVO"), QStringLiteral("NUMERO_TOTALE")})
        if (row.text(column).isEmpty())
            row.set(column, QStringLiteral("1"));
    // In positive mode the run's start date becomes the answer date and DTRIS; in the short mode
    // the answer recorded beforehand is kept.
    if (mode == Mode::Positive) {
        row.set(QStringLiteral("DATA_RISPOSTA"), m_settings.startDate);
        row.set(QStringLiteral("DTRIS"), conv::reorderDate(m_settings.startDate));
    }
    row.set(QStringLiteral("XML_CREATO"), m_settings.startDate);
    // Clearing DIA_ESITO drops the outcome of any earlier file for this request.
    row.set(QStringLiteral("DIA_ESITO"), QStringLiteral(""));

    QStringList failures;
    if (auto reason = produce(row, path, mode, &failures)) {
        result.outcome = Outcome::Failed;
        result.failed = true;
        result.reason = *reason;
        m_dialogs.message(QStringLiteral("Risposta non creata: ") + *reason +
                              QStringLiteral(".\rL'indagine non è stata modificata."),
                          completionTitle(), Icon::Critical);
        return result;
    }
    result.outcome = Outcome::Written;
    // Characters rejected by the writer do not stop the file; each one is reported after the file
    // is in place.
    for (const QString& failure : std::as_const(failures))
        m_dialogs.message(failure, programTitle(), Icon::None);

    const bool documents = ResponseWriter::asksForDocuments(row);
    const QString shown = QDir::toNativeSeparators(path);
    // Positive responses are attached before the completion message, short ones after it.
    if (mode == Mode::Positive)
        attach(code, path, options);
    if (!options.quiet) {
        m_dialogs.message(completionText(shown, mode, documents), completionTitle(), Icon::Information);
        if (m_hooks.refreshList)
            m_hooks.refreshList();
    }
    if (mode == Mode::NegativeOrDocuments)
        attach(code, path, options);
    return result;
}

std::optional<QString> ResponseGenerator::askPath(const QString& code, Result& result)
{
    QString path = m_dialogs.saveFile(QStringLiteral("Crea XML di RISPOSTA Num. ") + code, proposedName(code),
                                      QStringLiteral("XML files (*.xml)"));
    // An empty path means the dialog was cancelled, which counts as a failure.
    if (path.isEmpty()) {
        result.outcome = Outcome::Cancelled;
        result.failed = true;
        return std::nullopt;
    }
    // A name typed without a suffix gets ".xml", so code_RISPOSTA becomes code_RISPOSTA.xml, and
    // the overwrite question checks that final name; declining it, unlike cancelling, is not
    // marked failed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".xml");
    if (QFileInfo::exists(path) && m_dialogs.question(QStringLiteral("Vuoi sovrascrivere il file esistente?"),
                                                      QStringLiteral("Conferma sovrascrittura"),
                                                      Buttons::YesNo, Icon::Question) != Answer::Yes) {
        result.outcome = Outcome::KeptExisting;
        return std::nullopt;
    }
    return QFileInfo(path).absoluteFilePath();
}

void ResponseGenerator::attach(const QString& code, const QString& path, const Options& options)
{
    // Without an attach hook nothing is filed and nothing is asked.
    if (!m_hooks.attach)
        return;
    if (!responseAttachmentWanted(
            m_settings, m_dialogs, options.attach,
            QStringLiteral("Vuoi ALLEGARE automaticamente la risposta XML creata alla indagine "
                           "corrispondente?")))
        return;
    // A filing error is only shown as a warning; the run's result is not changed.
    if (const QString error = m_hooks.attach(code, path); !error.isEmpty())
        m_dialogs.message(QStringLiteral("La risposta non è stata allegata all'indagine: ") + error,
                          programTitle(), Icon::Warning);
}

std::optional<QString> ResponseGenerator::produce(const StoredRow& row, const QString& path, Mode mode,
                                                  QStringList* failures)
{
    const QString code = row.text(QStringLiteral("CODICE_UNIVOCO"));
    // 1. The document, whole, in a temporary file beside the target.
    QTemporaryFile temp(path + QStringLiteral(".XXXXXX"));
    // The temporary name is the target path with a unique suffix in place of XXXXXX, in the
    // target's folder so that the final rename stays within one file system. QTemporaryFile
    // removes the file on every early return.
    if (!temp.open()) {
        // The folder check gives a clearer reason than the open error when the folder is missing,
        // is not a folder or is not writable.
        const QString problem = folderProblem(path);
        return problem.isEmpty()
                   ? QStringLiteral("impossibile creare il file (") + temp.errorString() + QLatin1Char(')')
                   : problem;
    }
    ResponseWriter::Settings settings;
    settings.today = QDate::fromString(m_settings.startDate, QStringLiteral("dd/MM/yyyy"));
    settings.correctedDates = m_settings.correctedDates;
    settings.referenceVersion = ResponseWriter::referenceVersion(SettingsStore(m_db));
    ValidatedOutput out(temp);
    ResponseWriter writer(m_db, out, settings);
    if (auto error = writer.writeDocument(row, mode == Mode::Positive ? ResponseWriter::Form::Positive
                                                                      : ResponseWriter::Form::Short))
        return *error;
    // A document the schema refuses is the program's fault: it is not delivered.
    if (const QStringList problems = out.finish(); !problems.isEmpty())
        return ResponseSchema::faultText(problems);
    // On the disk before the row says it exists.
    bool flushed = temp.flush() && temp.error() == QFileDevice::NoError;
    flushed = flushed && Platform::native().syncToDisk(temp);
    // Flush, the error check and the disk sync must all succeed before the row is touched, so a
    // full disk shows up here rather than after the commit.
    if (!flushed)
        return QStringLiteral("errore di scrittura del file, disco pieno? (") + temp.errorString() +
               QLatin1Char(')');
    temp.close();
    for (const auto& f : writer.failures())
        *failures << QStringLiteral("Errore: Numero 1 carattere non ammesso in XML nell'elemento ") +
                         f.element + QStringLiteral(" Valore: ") + f.value;

    // 2. The row and the stored defaults of the requested transactions, in one transaction.
    Transaction transaction(m_db, Transaction::Kind::Writing);
    if (transaction.error())
        return QStringLiteral("errore del database: ") + transaction.error()->describe();
    // The placeholders follow the column order of set, with the code last for the WHERE clause;
    // positive mode also stores the answer date and DTRIS that run set.
    QString set = QStringLiteral("NUMERO_PROGRESSIVO=?, NUMERO_TOTALE=?, XML_CREATO=?, DIA_ESITO=?");
    QVariantList params{row.text(QStringLiteral("NUMERO_PROGRESSIVO")),
                        row.text(QStringLiteral("NUMERO_TOTALE")), row.text(QStringLiteral("XML_CREATO")),
                        row.text(QStringLiteral("DIA_ESITO"))};
    if (mode == Mode::Positive) {
        set += QStringLiteral(", DATA_RISPOSTA=?, DTRIS=?");
        params << row.text(QStringLiteral("DATA_RISPOSTA")) << row.text(QStringLiteral("DTRIS"));
    }
    params << code;
    // Besides the row, every operation of the request with a Null or blank DIVISA gets "EUR" and
    // every Null IMPORTO gets 0, all in the same transaction.
    const struct
    {
        QString sql;
        QVariantList params;
    } statements[] = {
        {QStringLiteral("UPDATE A_DATIGENERALI SET ") + set + QStringLiteral(" WHERE CODICE_UNIVOCO=?"),
         params},
        {QStringLiteral("UPDATE A_OPERAZIONI SET DIVISA=? WHERE CODICE_UNIVOCO=? AND (") +
             m_db.dialect().isNull(QStringLiteral("DIVISA")) + QStringLiteral(" OR LTRIM(RTRIM(DIVISA))=?)"),
         {QStringLiteral("EUR"), code, QStringLiteral("")}},
        {QStringLiteral("UPDATE A_OPERAZIONI SET IMPORTO=? WHERE CODICE_UNIVOCO=? AND ") +
             m_db.dialect().isNull(QStringLiteral("IMPORTO")),
         {0.0, code}},
    };
    // The first failing statement ends produce before the commit, so none of the changes is
    // committed and the temporary file is removed.
    for (const auto& s : statements)
        if (auto error = m_db.exec(s.sql, s.params))
            return QStringLiteral("errore del database: ") + error->describe();

    // 3. Into place (replacing a file of that name at once), then the row is committed.
    // A file being replaced is kept aside until the commit, so a failed commit puts
    // it back instead of leaving neither the old file nor the new one.
    const QString aside = path + QStringLiteral(".precedente");
    bool keptAside = false;
    if (QFileInfo(path).isFile()) {
        // Any old aside file is removed first, because QFile::copy does not overwrite an existing
        // target.
        QFile::remove(aside);
        // Copying rather than moving leaves the original in place if the rename below fails.
        keptAside = QFile::copy(path, aside);
        if (!keptAside)
            return QStringLiteral("impossibile mettere da parte il file esistente ") +
                   QDir::toNativeSeparators(path);
    }
    if (std::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(path).constData()) !=
        0) {
        // The original was only copied, so it is still at path; just the aside copy is dropped.
        if (keptAside)
            QFile::remove(aside);
        // A folder with the target's name is reported as such; otherwise the folder checks explain
        // the failure when they can.
        const QString problem = QFileInfo(path).isDir() ? QStringLiteral("esiste una cartella con quel nome")
                                                        : folderProblem(path);
        return QStringLiteral("impossibile salvare il file ") + QDir::toNativeSeparators(path) +
               (problem.isEmpty() ? QString() : QStringLiteral(": ") + problem);
    }
    if (auto error = transaction.commit()) {
        // The new file already occupies path: the kept copy is renamed back over it or, when there
        // was no earlier file, the new file is removed.
        if (keptAside)
            std::rename(QFile::encodeName(aside).constData(), QFile::encodeName(path).constData());
        else
            QFile::remove(path);
        return QStringLiteral("errore del database: ") + error->describe();
    }
    if (keptAside)
        QFile::remove(aside);
    return std::nullopt;
}

} // namespace vespo
