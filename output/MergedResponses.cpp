/*
 * Turns the files that BASE_CSR describes into answer documents on disk and marks their requests
 * as answered. create() reads the A and B rows into planned groups, asks before overwriting an
 * existing file, and calls writeGroup() for each group. writeGroup() reads the members' rows and
 * writes and validates the document in a temporary file. It then records every member through
 * NegativeAnswerRecording, fills transaction defaults, renames the file into place and commits.
 * Statements are prepared once and shared by all groups. After every file has been written,
 * attachAll() offers to attach each answer to its request.
 */
#include "MergedResponses.h"

#include <cstdio>

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryFile>

#include "NegativeAnswerRecording.h"
#include "Platform.h"
#include "ResponseAttachmentChoice.h"
#include "ResponseSchema.h"
#include "ResponseWriter.h"
#include "SettingsStore.h"
#include "TableCursor.h"
#include "ValidatedOutput.h"

namespace vespo {

namespace {

// The values the merged files carry for the requested transactions, stored: a
// blank currency is the euro, a missing amount zero, a blank sign "+". One
// statement per request, touching only the rows that lack one of them.
QString defaultsSql(const Dialect& dialect)
{
    // blank(c) matches a null column or one that is empty after trimming. It takes one parameter:
    // the empty string the trimmed value is compared with.
    const auto blank = [&](const QString& column) {
        return dialect.isNull(column) + QStringLiteral(" OR LTRIM(RTRIM(") + column + QStringLiteral("))=?");
    };
    const QString currency = blank(QStringLiteral("DIVISA"));
    const QString amount = dialect.isNull(QStringLiteral("IMPORTO"));
    const QString sign = blank(QStringLiteral("SEGNO"));
    // The statement has eight parameters, in this order: the blank for DIVISA, the currency, the
    // amount, the blank for SEGNO, the sign, the code, then both blanks again for the WHERE test.
    // IMPORTO's test takes none, which is why writeGroup binds {blank, "EUR", 0.0, blank, "+",
    // code, blank, blank}.
    return QStringLiteral("UPDATE A_OPERAZIONI SET DIVISA=CASE WHEN ") + currency +
           QStringLiteral(" THEN ? ELSE DIVISA END, IMPORTO=CASE WHEN ") + amount +
           QStringLiteral(" THEN ? ELSE IMPORTO END, SEGNO=CASE WHEN ") + sign +
           QStringLiteral(" THEN ? ELSE SEGNO END WHERE CODICE_UNIVOCO=? AND (") + currency +
           QStringLiteral(" OR ") + amount + QStringLiteral(" OR ") + sign + QLatin1Char(')');
}

} // namespace

// What is read and changed for every member, prepared once for the whole creation.
struct MergedResponses::Statements
{
    // Built once per create(). The cursor and the defaults statement are prepared here, while the
    // recording prepares its own statements on first use.
    explicit Statements(Database& db)
        : recording(db), rows(db, QStringLiteral("A_DATIGENERALI"),
                              QStringLiteral("SELECT * FROM A_DATIGENERALI WHERE CODICE_UNIVOCO=?")),
          defaults(db.prepare(defaultsSql(db.dialect())))
    {
    }

    NegativeAnswerRecording recording;
    TableCursor rows;
    Statement defaults;
};

MergedResponses::MergedResponses(Database& db, Dialogs& dialogs, const RunSettings& settings, Attach attach)
    : m_db(db), m_dialogs(dialogs), m_settings(settings), m_attach(std::move(attach))
{
}

QString MergedResponses::partialText(const Result& result)
{
    QString text = QStringLiteral("Creazione delle risposte interrotta al file ") + result.stoppedAt;
    if (!result.reason.isEmpty())
        text += QStringLiteral(": ") + result.reason;
    // Each part is separated by a carriage return. The written files are listed one per line, and
    // when none was written a single line says so.
    text += QStringLiteral(".\rLe indagini di questo file e dei successivi non sono state registrate.");
    if (result.written.isEmpty())
        return text + QStringLiteral("\rNessun file è stato creato.");
    text += QStringLiteral("\rFile creati:");
    for (const Group& g : result.written)
        text += QLatin1Char('\r') + g.fileName;
    return text;
}

MergedResponses::Result MergedResponses::create(const QString& folder, const Options& options,
                                                const Progress& progress)
{
    Result result;
    // The groups, each before its members; the members by code, as the table keeps no order.
    QList<Planned> groups;
    {
        // ORDER BY NOMEF, TREC puts each file's A row before its B rows, because "A" sorts before
        // "B"; CUNI then orders the members by code.
        Query q = m_db.query(
            QStringLiteral("SELECT NOMEF, TREC, CFENTE, CUNI FROM BASE_CSR ORDER BY NOMEF, TREC, CUNI"));
        if (q.error()) {
            result.stoppedAt = QStringLiteral("BASE_CSR");
            result.reason = QStringLiteral("errore del database: ") + q.error()->describe();
            return result;
        }
        // A B row joins a group only when the A row just before it has the same name; a B row
        // without its A row is dropped.
        while (q.next()) {
            const QString name = q.text(QStringLiteral("NOMEF"));
            if (q.text(QStringLiteral("TREC")) == QLatin1String("A"))
                groups.append({name, q.text(QStringLiteral("CFENTE")), {}});
            else if (!groups.isEmpty() && groups.last().fileName == name)
                groups.last().members << q.text(QStringLiteral("CUNI"));
        }
    }
    Statements statements(m_db);
    const int total = int(groups.size());
    // Files are written in NOMEF order, not in the order prepare() inserted them.
    for (int i = 0; i < total; ++i) {
        // Progress is reported before each file. The final (total, total) call is reached only
        // when no file stopped the run.
        if (progress)
            progress(i, total);
        const Planned& group = groups.at(i);
        const QString path = QDir(folder).absoluteFilePath(group.fileName);
        // An existing file is kept unless replaceExisting is set or the user answers Yes. A
        // refusal stops the run with refused set and reason left empty.
        if (QFileInfo::exists(path) && !options.replaceExisting &&
            m_dialogs.question(QStringLiteral("Il file ") + group.fileName +
                                   QStringLiteral(" esiste già. Vuoi sovrascrivere il file esistente?"),
                               QStringLiteral("Conferma sovrascrittura"), Buttons::YesNo,
                               Icon::Question) != Answer::Yes) {
            result.stoppedAt = group.fileName;
            result.refused = true;
            return result;
        }
        // A failure stops the creation at this file. Files already in written stay on disk with
        // their rows recorded.
        if (auto reason = writeGroup(group, path, statements)) {
            result.stoppedAt = group.fileName;
            result.reason = *reason;
            return result;
        }
        result.written.append({group.fileName, path, group.members});
    }
    if (progress)
        progress(total, total);
    attachAll(result.written, options);
    return result;
}

std::optional<QString> MergedResponses::writeGroup(const Planned& group, const QString& path,
                                                   Statements& statements)
{
    // 1. The rows of the members, read once.
    QList<StoredRow> rows;
    // One cursor is shared by all groups. finish() releases it before step 3 writes to the
    // database.
    TableCursor& cursor = statements.rows;
    for (const QString& code : group.members) {
        if (!cursor.exec({code}))
            return QStringLiteral("errore del database: ") + cursor.error()->describe();
        // A member with no row stops the file before anything is written.
        if (!cursor.next())
            return QStringLiteral("indagine non trovata: ") + code;
        rows << StoredRow(cursor.statement(), cursor.table());
    }
    cursor.finish();

    // 2. The document, whole, in a temporary file beside the target.
    QTemporaryFile temp(path + QStringLiteral(".XXXXXX"));
    // The temporary file sits beside the target, so the later std::rename stays on one filesystem.
    // On any early return, QTemporaryFile removes it when it is destroyed.
    if (!temp.open())
        return QStringLiteral("impossibile creare il file (") + temp.errorString() + QLatin1Char(')');
    ResponseWriter::Settings settings;
    // startDate is read as dd/MM/yyyy; text in any other format gives an invalid QDate.
    settings.today = QDate::fromString(m_settings.startDate, QStringLiteral("dd/MM/yyyy"));
    settings.correctedDates = m_settings.correctedDates;
    settings.referenceVersion = ResponseWriter::referenceVersion(SettingsStore(m_db));
    settings.blanksAsEmpty = true;
    ValidatedOutput out(temp);
    ResponseWriter writer(m_db, out, settings);
    StoredRow header;
    header.set(QStringLiteral("ENTE"), group.operatorCode);
    // Each merged file is a single part: progressive number 1 of a total of 1, with ENTE set to
    // the group's operator.
    header.set(QStringLiteral("NUMERO_PROGRESSIVO"), QStringLiteral("1"));
    header.set(QStringLiteral("NUMERO_TOTALE"), QStringLiteral("1"));
    writer.startDocument();
    writer.writeHeader(header, int(rows.size()));
    // Investigations are numbered from 1 in member order, in the short form. The first error ends
    // the file.
    for (int i = 0; i < rows.size(); ++i)
        if (auto error = writer.writeInvestigation(rows.at(i), ResponseWriter::Form::Short, i + 1))
            return *error;
    if (!writer.endDocument())
        return QStringLiteral("scrittura del file non riuscita: ") + temp.errorString();
    // A document the schema refuses is the program's fault: it is not delivered.
    if (const QStringList problems = out.finish(); !problems.isEmpty())
        return ResponseSchema::faultText(problems);
    // The data must reach the disk before the rows change and the rename runs, so a full disk
    // fails here instead of leaving a short file in place.
    bool flushed = temp.flush() && temp.error() == QFileDevice::NoError;
    flushed = flushed && Platform::native().syncToDisk(temp);
    if (!flushed)
        return QStringLiteral("errore di scrittura del file, disco pieno? (") + temp.errorString() +
               QLatin1Char(')');
    temp.close();
    // Each character not allowed in XML gets its own message, but it does not stop the file.
    for (const auto& f : writer.failures())
        m_dialogs.message(QStringLiteral("Errore: Numero 1 carattere non ammesso in XML nell'elemento ") +
                              f.element + QStringLiteral(" Valore: ") + f.value,
                          programTitle(), Icon::None);

    // 3. The members' rows in one transaction.
    Transaction transaction(m_db, Transaction::Kind::Writing);
    if (transaction.error())
        return QStringLiteral("errore del database: ") + transaction.error()->describe();
    const QString blank = QStringLiteral("");
    for (const QString& code : group.members) {
        // Each member is recorded inside this group's transaction, with the start date as both its
        // response date and XML_CREATO. Its kind is derived from TIPO_RICHIESTA.
        const auto recorded =
            statements.recording.recordByTypeWithFile(code, m_settings.startDate, m_settings.startDate);
        if (recorded.outcome != NegativeAnswerRecording::Outcome::Recorded)
            return QStringLiteral("errore del database: ") +
                   (recorded.error ? recorded.error->describe() : QStringLiteral("indagine non trovata"));
        // Fills in a missing currency, amount or sign on the member's transactions; rows that
        // already have all three are not touched.
        if (!statements.defaults.exec(
                {blank, QStringLiteral("EUR"), 0.0, blank, QStringLiteral("+"), code, blank, blank}))
            return QStringLiteral("errore del database: ") + statements.defaults.error()->describe();
    }

    // 4. Into place, then the rows are committed.
    if (std::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return QStringLiteral("impossibile salvare il file ") + QDir::toNativeSeparators(path);
    // The rename comes before the commit. If the rename fails, the transaction is left
    // uncommitted; if the commit fails, the renamed file is removed. This keeps a file from
    // staying without its requests recorded.
    if (auto error = transaction.commit()) {
        QFile::remove(path);
        return QStringLiteral("errore del database: ") + error->describe();
    }
    return std::nullopt;
}

void MergedResponses::attachAll(const QList<Group>& groups, const Options& options)
{
    // Nothing is offered without an attach callback or at least one written file.
    if (!m_attach || groups.isEmpty())
        return;
    if (!responseAttachmentWanted(m_settings, m_dialogs, options.attach,
                                  QStringLiteral("Vuoi ALLEGARE automaticamente la risposta XML create alle "
                                                 "indagini corrispondenti?")))
        return;
    // A code that appears in more than one file keeps the path of the last one, and the map also
    // orders the attachments by code.
    QMap<QString, QString> byCode; // every member by its code, with its file
    for (const Group& g : groups)
        for (const QString& code : g.members)
            byCode.insert(code, g.path);
    // A failed attachment is reported, and the remaining attachments still go ahead.
    for (auto it = byCode.cbegin(); it != byCode.cend(); ++it)
        if (const QString error = m_attach(it.key(), it.value()); !error.isEmpty())
            m_dialogs.message(QStringLiteral("La risposta non è stata allegata all'indagine ") + it.key() +
                                  QStringLiteral(": ") + error,
                              programTitle(), Icon::Warning);
}

} // namespace vespo
