#include "SchemaUpgrader.h"

#include <QFile>

#include "Conversions.h"
#include "DatabaseLock.h"
#include "Schema.h"
#include "TextFile.h"

namespace vespo {

namespace {

const QString general = QStringLiteral("A_DATIGENERALI");

const Column& columnOf(const QString& table, const QString& name)
{
    return *Schema::table(table).column(name);
}

} // namespace

SchemaUpgrader::SchemaUpgrader(Database& db, Dialogs& dialogs, bool localMode, QString currencyFile)
    : m_db(db), m_dialogs(dialogs), m_settings(db), m_localMode(localMode),
      m_currencyFile(std::move(currencyFile))
{
}

SchemaUpgrader::Outcome SchemaUpgrader::run()
{
    Outcome outcome;
    // Workstations that start together run the steps one after the other: the later
    // ones find the flags set and the columns there.
    DatabaseLock lock(m_db, DatabaseLock::schemaLock());
    if ((outcome.fatal = lock.error()))
        return outcome;
    for (const QString& sql : m_db.dialect().setupStatements())
        if ((outcome.fatal = m_db.exec(sql)))
            return outcome;
    if ((outcome.fatal = createSettingsStore()))
        return outcome;
    if ((outcome.fatal = addReceiptColumns()))
        return outcome;
    maintainLinkCodes();
    if (!m_settings.isComplete(QStringLiteral("AR4"))) {
        runAr4();
        outcome.ar4Ran = true;
    }
    if (!m_settings.isComplete(QStringLiteral("AR5")))
        reloadCurrencies();
    maintainAccountTypeCodes();
    if (!m_settings.isComplete(QStringLiteral("PGO")))
        widenTransactionNumbers();
    return outcome;
}

std::optional<DbError> SchemaUpgrader::createSettingsStore()
{
    if (m_db.tableExists(QStringLiteral("TAB_EXTRA")))
        return std::nullopt;
    const Table& store = Schema::table(QStringLiteral("TAB_EXTRA"));
    if (auto error = m_db.exec(m_db.dialect().createTable(store.name, store.columns)))
        return error;
    const QStringList receipt{QStringLiteral("DIA_DATA"),     QStringLiteral("DIA_ESITO"),
                              QStringLiteral("DIA_RICEVUTA"), QStringLiteral("DIA_INDIRIZZO"),
                              QStringLiteral("DIA_IDMSG"),    QStringLiteral("DIA_OGGETTO"),
                              QStringLiteral("DIA_ANOMALIA"), QStringLiteral("DTRIS")};
    if (auto error = addMissingColumns(general, receipt))
        return error;
    if (auto error = fillReceiptColumns())
        return error;
    return m_settings.markComplete(QStringLiteral("FXD"));
}

std::optional<DbError> SchemaUpgrader::addReceiptColumns()
{
    if (m_settings.isComplete(QStringLiteral("FXD")))
        return std::nullopt;
    if (auto error = addMissingColumns(general, {QStringLiteral("DIA_ANOMALIA"), QStringLiteral("DTRIS")}))
        return error;
    if (auto error = fillReceiptColumns())
        return error;
    return m_settings.markComplete(QStringLiteral("FXD"));
}

// A column already there is left alone, so a step interrupted half-way (or run by
// two workstations at once) does not stop every later start on "column exists".
std::optional<DbError> SchemaUpgrader::addMissingColumns(const QString& table, const QStringList& columns)
{
    const QStringList existing = m_db.columnNames(table);
    for (const QString& name : columns) {
        if (existing.contains(name, Qt::CaseInsensitive))
            continue;
        if (auto error = m_db.exec(m_db.dialect().addColumn(table, columnOf(table, name))))
            return error;
    }
    return std::nullopt;
}

// Every request gets an empty receipt outcome and its answer date in sortable form.
std::optional<DbError> SchemaUpgrader::fillReceiptColumns()
{
    Query answers = m_db.query(QStringLiteral("SELECT DISTINCT DATA_RISPOSTA FROM A_DATIGENERALI WHERE ") +
                               m_db.dialect().isNotNull(QStringLiteral("DATA_RISPOSTA")));
    if (!answers.ok())
        return answers.error();
    QStringList dates;
    while (answers.next())
        dates << answers.value(0).toString();

    Transaction transaction(m_db);
    if (transaction.error())
        return transaction.error();
    if (auto error = m_db.exec(QStringLiteral("UPDATE A_DATIGENERALI SET DIA_ESITO=?, DTRIS=? WHERE ") +
                                   m_db.dialect().isNull(QStringLiteral("DATA_RISPOSTA")),
                               {QString(), QString()}))
        return error;
    for (const QString& date : dates) {
        if (auto error = m_db.exec(
                QStringLiteral("UPDATE A_DATIGENERALI SET DIA_ESITO=?, DTRIS=? WHERE DATA_RISPOSTA=?"),
                {QString(), conv::reorderDate(date), date}))
            return error;
    }
    return transaction.commit();
}

void SchemaUpgrader::maintainLinkCodes()
{
    Query q = m_db.query(QStringLiteral("SELECT DES FROM T_TCOL WHERE COD=?"), {QStringLiteral("8")});
    if (!q.ok() || !q.next())
        return;
    // Exactly the text the AR4 step inserts (lower-case "c").
    if (q.value(0).toString() != QLatin1String("Altri collegamenti"))
        return;
    Transaction transaction(m_db);
    if (m_db.exec(QStringLiteral("UPDATE T_TCOL SET DES=? WHERE COD=?"),
                  {QStringLiteral("Titolare Effettivo"), QStringLiteral("8")}))
        return;
    const QList<QPair<QString, QString>> rows{
        {QStringLiteral("9"), QStringLiteral("Destinatario Ordine di Accreditamento")},
        {QStringLiteral("10"), QStringLiteral("Intermediario Finanziario Estero")},
        {QStringLiteral("50"), QStringLiteral("Altri Collegamenti")}};
    for (const auto& [code, text] : rows)
        if (m_db.exec(QStringLiteral("INSERT INTO T_TCOL (COD, DES) VALUES (?, ?)"), {code, text}))
            return;
    transaction.commit();
}

void SchemaUpgrader::reportStepError(const QString& step, const QString& number, const QString& text)
{
    m_dialogs.message(QStringLiteral("Errore ") + step + QStringLiteral(": ") + number + QLatin1Char(' ') +
                          text,
                      programTitle(), Icon::None);
}

void SchemaUpgrader::runAr4()
{
    // Flagged first: the step runs once even when a statement fails.
    m_settings.markComplete(QStringLiteral("AR4"));

    const Dialect& d = m_db.dialect();
    const QString rapporti = QStringLiteral("B_RAPPORTI");
    const QString richiesti = QStringLiteral("A_OPERAZIONI");
    QList<QPair<QString, QVariantList>> statements;
    for (const char* name : {"TERMINE_RISPOSTA", "MOTIVAZIONI", "ANNOTAZIONI"})
        statements.append({d.addColumn(general, columnOf(general, QString::fromLatin1(name))), {}});
    for (const char* name : {"RAP_SEGNO", "RAP_IMPORTO", "RAP_DES"})
        statements.append({d.addColumn(rapporti, columnOf(rapporti, QString::fromLatin1(name))), {}});
    if (auto widen =
            d.alterColumnType(richiesti, columnOf(richiesti, QStringLiteral("DESCRIZIONE_OPERAZIONE"))))
        statements.append({*widen, {}});
    statements.append({QStringLiteral("UPDATE T_TRAP SET DES=? WHERE COD=?"),
                       {QStringLiteral("Partecipazioni"), QStringLiteral("22")}});
    statements.append({QStringLiteral("INSERT INTO T_TRAP (COD, DES) VALUES (?, ?)"),
                       {QStringLiteral("99"), QStringLiteral("Altro rapporto")}});
    statements.append({QStringLiteral("UPDATE T_TCOL SET DES=? WHERE COD=?"),
                       {QStringLiteral("Delegato occasionale"), QStringLiteral("7")}});
    statements.append({QStringLiteral("INSERT INTO T_TCOL (COD, DES) VALUES (?, ?)"),
                       {QStringLiteral("8"), QStringLiteral("Altri collegamenti")}});
    const Table& work = Schema::table(QStringLiteral("BASE_CSR"));
    statements.append({d.createTable(work.name, work.columns), {}});

    for (const auto& [sql, params] : statements) {
        if (auto error = m_db.exec(sql, params)) {
            reportStepError(QStringLiteral("AR4"), error->number, error->text);
            return;
        }
    }
}

void SchemaUpgrader::reloadCurrencies()
{
    // The reload runs in one transaction: a bad file leaves the currency table as it
    // was, and the flag unset so that the next start tries again.
    QFile file(m_currencyFile);
    if (!file.open(QIODevice::ReadOnly)) {
        reportStepError(QStringLiteral("AR5"), QStringLiteral("53"),
                        QStringLiteral("Impossibile trovare il file"));
        return;
    }
    QString text = TextFile::decode(file.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the line break that ends the last line
    Transaction transaction(m_db);
    if (auto error = transaction.error()) {
        reportStepError(QStringLiteral("AR5"), error->number, error->text);
        return;
    }
    if (auto error = m_db.exec(QStringLiteral("DELETE FROM T_DIVISE"))) {
        reportStepError(QStringLiteral("AR5"), error->number, error->text);
        return;
    }
    for (const QString& line : lines) {
        const QStringList fields = line.split(QLatin1Char(';'));
        if (fields.size() < 2) {
            reportStepError(QStringLiteral("AR5"), QStringLiteral("9"),
                            QStringLiteral("Indice non compreso nell'intervallo"));
            return;
        }
        if (fields[1].isEmpty())
            continue;
        if (auto error = m_db.exec(QStringLiteral("INSERT INTO T_DIVISE (COD, DES) VALUES (?, ?)"),
                                   {fields[0], fields[1]})) {
            reportStepError(QStringLiteral("AR5"), error->number, error->text);
            return;
        }
    }
    if (auto error = m_settings.markComplete(QStringLiteral("AR5"))) {
        reportStepError(QStringLiteral("AR5"), error->number, error->text);
        return;
    }
    if (auto error = transaction.commit())
        reportStepError(QStringLiteral("AR5"), error->number, error->text);
}

void SchemaUpgrader::maintainAccountTypeCodes()
{
    Query q = m_db.query(QStringLiteral("SELECT COD FROM T_TRAP WHERE COD=?"), {QStringLiteral("23")});
    if (!q.ok() || !q.next())
        return;
    Transaction transaction(m_db);
    if (m_db.exec(QStringLiteral("DELETE FROM T_TRAP WHERE COD=?"), {QStringLiteral("23")}))
        return;
    if (m_db.exec(QStringLiteral("INSERT INTO T_TRAP (COD, DES) VALUES (?, ?)"),
                  {QStringLiteral("99"), QStringLiteral("Altro Rapporto")}))
        return;
    transaction.commit();
}

void SchemaUpgrader::widenTransactionNumbers()
{
    if (m_localMode) {
        const QString table = QStringLiteral("B_OPERAZIONI");
        if (auto sql = m_db.dialect().alterColumnType(table, columnOf(table, QStringLiteral("PROG_OPE")))) {
            if (auto error = m_db.exec(*sql)) {
                reportStepError(QStringLiteral("PGO"), error->number, error->text);
                return;
            }
        }
    }
    if (auto error = m_settings.markComplete(QStringLiteral("PGO")))
        reportStepError(QStringLiteral("PGO"), error->number, error->text);
}

} // namespace vespo
