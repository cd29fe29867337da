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

namespace vespo {

MergedResponses::MergedResponses(Database& db, Dialogs& dialogs, const RunSettings& settings, Attach attach)
    : m_db(db), m_dialogs(dialogs), m_settings(settings), m_attach(std::move(attach))
{
}

QString MergedResponses::partialText(const Result& result)
{
    QString text = QStringLiteral("Creazione delle risposte interrotta al file ") + result.stoppedAt;
    if (!result.reason.isEmpty())
        text += QStringLiteral(": ") + result.reason;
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
        Query q = m_db.query(
            QStringLiteral("SELECT NOMEF, TREC, CFENTE, CUNI FROM BASE_CSR ORDER BY NOMEF, TREC, CUNI"));
        if (q.error()) {
            result.stoppedAt = QStringLiteral("BASE_CSR");
            result.reason = QStringLiteral("errore del database: ") + q.error()->describe();
            return result;
        }
        while (q.next()) {
            const QString name = q.text(QStringLiteral("NOMEF"));
            if (q.text(QStringLiteral("TREC")) == QLatin1String("A"))
                groups.append({name, q.text(QStringLiteral("CFENTE")), {}});
            else if (!groups.isEmpty() && groups.last().fileName == name)
                groups.last().members << q.text(QStringLiteral("CUNI"));
        }
    }
    const int total = int(groups.size());
    for (int i = 0; i < total; ++i) {
        if (progress)
            progress(i, total);
        const Planned& group = groups.at(i);
        const QString path = QDir(folder).absoluteFilePath(group.fileName);
        if (QFileInfo::exists(path) && !options.replaceExisting &&
            m_dialogs.question(QStringLiteral("Il file ") + group.fileName +
                                   QStringLiteral(" esiste già. Vuoi sovrascrivere il file esistente?"),
                               QStringLiteral("Conferma sovrascrittura"), Buttons::YesNo,
                               Icon::Question) != Answer::Yes) {
            result.stoppedAt = group.fileName;
            result.refused = true;
            return result;
        }
        if (auto reason = writeGroup(group, path)) {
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

std::optional<QString> MergedResponses::writeGroup(const Planned& group, const QString& path)
{
    // 1. The rows of the members, read once.
    QList<StoredRow> rows;
    {
        TableCursor cursor(m_db, QStringLiteral("A_DATIGENERALI"),
                           QStringLiteral("SELECT * FROM A_DATIGENERALI WHERE CODICE_UNIVOCO=?"));
        for (const QString& code : group.members) {
            if (!cursor.exec({code}))
                return QStringLiteral("errore del database: ") + cursor.error()->describe();
            if (!cursor.next())
                return QStringLiteral("indagine non trovata: ") + code;
            rows << StoredRow(cursor.statement(), cursor.table());
        }
    }

    // 2. The document, whole, in a temporary file beside the target.
    QTemporaryFile temp(path + QStringLiteral(".XXXXXX"));
    if (!temp.open())
        return QStringLiteral("impossibile creare il file (") + temp.errorString() + QLatin1Char(')');
    ResponseWriter::Settings settings;
    settings.today = QDate::fromString(m_settings.startDate, QStringLiteral("dd/MM/yyyy"));
    settings.correctedDates = m_settings.correctedDates;
    settings.referenceVersion = ResponseWriter::referenceVersion(SettingsStore(m_db));
    settings.blanksAsEmpty = true;
    ResponseWriter writer(m_db, temp, settings);
    StoredRow header;
    header.set(QStringLiteral("ENTE"), group.operatorCode);
    header.set(QStringLiteral("NUMERO_PROGRESSIVO"), QStringLiteral("1"));
    header.set(QStringLiteral("NUMERO_TOTALE"), QStringLiteral("1"));
    writer.startDocument();
    writer.writeHeader(header, int(rows.size()));
    for (int i = 0; i < rows.size(); ++i)
        if (auto error = writer.writeInvestigation(rows.at(i), ResponseWriter::Form::Short, i + 1))
            return *error;
    if (!writer.endDocument())
        return QStringLiteral("scrittura del file non riuscita: ") + temp.errorString();
    bool flushed = temp.flush() && temp.error() == QFileDevice::NoError;
    flushed = flushed && Platform::native().syncToDisk(temp);
    if (!flushed)
        return QStringLiteral("errore di scrittura del file, disco pieno? (") + temp.errorString() +
               QLatin1Char(')');
    temp.close();
    // A document the schema refuses is the program's fault: it is not delivered.
    if (const QStringList problems = ResponseSchema::validateFile(temp.fileName()); !problems.isEmpty())
        return ResponseSchema::faultText(problems);
    for (const auto& f : writer.failures())
        m_dialogs.message(QStringLiteral("Errore: Numero 1 carattere non ammesso in XML nell'elemento ") +
                              f.element + QStringLiteral(" Valore: ") + f.value,
                          programTitle(), Icon::None);

    // 3. The members' rows in one transaction.
    Transaction transaction(m_db, Transaction::Kind::Writing);
    if (transaction.error())
        return QStringLiteral("errore del database: ") + transaction.error()->describe();
    NegativeAnswerRecording recording(m_db);
    const QString blank = QStringLiteral("");
    for (const QString& code : group.members) {
        const auto recorded = recording.recordByType(code, m_settings.startDate);
        if (recorded.outcome != NegativeAnswerRecording::Outcome::Recorded)
            return QStringLiteral("errore del database: ") +
                   (recorded.error ? recorded.error->describe() : QStringLiteral("indagine non trovata"));
        const struct
        {
            QString sql;
            QVariantList params;
        } statements[] = {
            {QStringLiteral("UPDATE A_DATIGENERALI SET XML_CREATO=?, DIA_ESITO=? WHERE CODICE_UNIVOCO=?"),
             {m_settings.startDate, blank, code}},
            {QStringLiteral("UPDATE A_OPERAZIONI SET DIVISA=? WHERE CODICE_UNIVOCO=? AND (") +
                 m_db.dialect().isNull(QStringLiteral("DIVISA")) +
                 QStringLiteral(" OR LTRIM(RTRIM(DIVISA))=?)"),
             {QStringLiteral("EUR"), code, blank}},
            {QStringLiteral("UPDATE A_OPERAZIONI SET IMPORTO=? WHERE CODICE_UNIVOCO=? AND ") +
                 m_db.dialect().isNull(QStringLiteral("IMPORTO")),
             {0.0, code}},
            {QStringLiteral("UPDATE A_OPERAZIONI SET SEGNO=? WHERE CODICE_UNIVOCO=? AND (") +
                 m_db.dialect().isNull(QStringLiteral("SEGNO")) +
                 QStringLiteral(" OR LTRIM(RTRIM(SEGNO))=?)"),
             {QStringLiteral("+"), code, blank}},
        };
        for (const auto& s : statements)
            if (auto error = m_db.exec(s.sql, s.params))
                return QStringLiteral("errore del database: ") + error->describe();
    }

    // 4. Into place, then the rows are committed.
    if (std::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return QStringLiteral("impossibile salvare il file ") + QDir::toNativeSeparators(path);
    if (auto error = transaction.commit()) {
        QFile::remove(path);
        return QStringLiteral("errore del database: ") + error->describe();
    }
    return std::nullopt;
}

void MergedResponses::attachAll(const QList<Group>& groups, const Options& options)
{
    if (!m_attach || groups.isEmpty())
        return;
    if (!responseAttachmentWanted(m_settings, m_dialogs, options.attach,
                                  QStringLiteral("Vuoi ALLEGARE automaticamente la risposta XML create alle "
                                                 "indagini corrispondenti?")))
        return;
    QMap<QString, QString> byCode; // every member by its code, with its file
    for (const Group& g : groups)
        for (const QString& code : g.members)
            byCode.insert(code, g.path);
    for (auto it = byCode.cbegin(); it != byCode.cend(); ++it)
        if (const QString error = m_attach(it.key(), it.value()); !error.isEmpty())
            m_dialogs.message(QStringLiteral("La risposta non è stata allegata all'indagine ") + it.key() +
                                  QStringLiteral(": ") + error,
                              programTitle(), Icon::Warning);
}

} // namespace vespo
