#include "UpgradeStep.h"

#include <QFile>

#include "Conversions.h"
#include "Schema.h"
#include "SearchIndexes.h"
#include "SummarySortKey.h"
#include "TextFile.h"

namespace vespo {

namespace {

const QString general = QStringLiteral("A_DATIGENERALI");

const Column& columnOf(const QString& table, const QString& name)
{
    return *Schema::table(table).column(name);
}

// A column already there is left alone, so a step interrupted half-way (or run by
// two workstations at once) does not stop every later start on "column exists".
std::optional<DbError> addMissingColumns(Database& db, const QString& table, const QStringList& columns)
{
    const QStringList existing = db.columnNames(table);
    for (const QString& name : columns) {
        if (existing.contains(name, Qt::CaseInsensitive))
            continue;
        if (auto error = db.exec(db.dialect().addColumn(table, columnOf(table, name))))
            return error;
    }
    return std::nullopt;
}

// Every request gets an empty receipt outcome and its answer date in sortable form.
std::optional<DbError> fillReceiptColumns(Database& db)
{
    Query answers = db.query(QStringLiteral("SELECT DISTINCT DATA_RISPOSTA FROM A_DATIGENERALI WHERE ") +
                             db.dialect().isNotNull(QStringLiteral("DATA_RISPOSTA")));
    if (!answers.ok())
        return answers.error();
    QStringList dates;
    while (answers.next())
        dates << answers.value(0).toString();

    Transaction transaction(db);
    if (transaction.error())
        return transaction.error();
    if (auto error = db.exec(QStringLiteral("UPDATE A_DATIGENERALI SET DIA_ESITO=?, DTRIS=? WHERE ") +
                                 db.dialect().isNull(QStringLiteral("DATA_RISPOSTA")),
                             {QString(), QString()}))
        return error;
    for (const QString& date : dates) {
        if (auto error = db.exec(
                QStringLiteral("UPDATE A_DATIGENERALI SET DIA_ESITO=?, DTRIS=? WHERE DATA_RISPOSTA=?"),
                {QString(), conv::reorderDate(date), date}))
            return error;
    }
    return transaction.commit();
}

// What the engine needs before the tables (PostgreSQL: the collation of text columns).
std::optional<DbError> prepareEngine(UpgradeStep::Context& c)
{
    for (const QString& sql : c.db.dialect().setupStatements())
        if (auto error = c.db.exec(sql))
            return error;
    return std::nullopt;
}

// A database of the first release gets TAB_EXTRA and every receipt column at once.
std::optional<DbError> createSettingsStore(UpgradeStep::Context& c)
{
    if (c.db.tableExists(QStringLiteral("TAB_EXTRA")))
        return std::nullopt;
    const Table& store = Schema::table(QStringLiteral("TAB_EXTRA"));
    if (auto error = c.db.exec(c.db.dialect().createTable(store.name, store.columns)))
        return error;
    const QStringList receipt{QStringLiteral("DIA_DATA"),     QStringLiteral("DIA_ESITO"),
                              QStringLiteral("DIA_RICEVUTA"), QStringLiteral("DIA_INDIRIZZO"),
                              QStringLiteral("DIA_IDMSG"),    QStringLiteral("DIA_OGGETTO"),
                              QStringLiteral("DIA_ANOMALIA"), QStringLiteral("DTRIS")};
    if (auto error = addMissingColumns(c.db, general, receipt))
        return error;
    if (auto error = fillReceiptColumns(c.db))
        return error;
    return c.settings.markComplete(QStringLiteral("FXD"));
}

// FXD: DIA_ANOMALIA and DTRIS for a database that has the settings store already.
std::optional<DbError> addReceiptColumns(UpgradeStep::Context& c)
{
    if (c.settings.isComplete(QStringLiteral("FXD")))
        return std::nullopt;
    if (auto error =
            addMissingColumns(c.db, general, {QStringLiteral("DIA_ANOMALIA"), QStringLiteral("DTRIS")}))
        return error;
    if (auto error = fillReceiptColumns(c.db))
        return error;
    return c.settings.markComplete(QStringLiteral("FXD"));
}

// Link code 8 as the AR4 step inserted it becomes "Titolare Effettivo", with codes 9, 10 and 50.
std::optional<DbError> maintainLinkCodes(UpgradeStep::Context& c)
{
    Query q = c.db.query(QStringLiteral("SELECT DES FROM T_TCOL WHERE COD=?"), {QStringLiteral("8")});
    if (!q.ok() || !q.next())
        return std::nullopt;
    // Exactly the text the AR4 step inserts (lower-case "c").
    if (q.value(0).toString() != QLatin1String("Altri collegamenti"))
        return std::nullopt;
    Transaction transaction(c.db);
    if (c.db.exec(QStringLiteral("UPDATE T_TCOL SET DES=? WHERE COD=?"),
                  {QStringLiteral("Titolare Effettivo"), QStringLiteral("8")}))
        return std::nullopt;
    const QList<QPair<QString, QString>> rows{
        {QStringLiteral("9"), QStringLiteral("Destinatario Ordine di Accreditamento")},
        {QStringLiteral("10"), QStringLiteral("Intermediario Finanziario Estero")},
        {QStringLiteral("50"), QStringLiteral("Altri Collegamenti")}};
    for (const auto& [code, text] : rows)
        if (c.db.exec(QStringLiteral("INSERT INTO T_TCOL (COD, DES) VALUES (?, ?)"), {code, text}))
            return std::nullopt;
    transaction.commit();
    return std::nullopt;
}

// AR4: deadline, reasons, notes, account amounts, wider descriptions, new codes and
// the merged-response work table.
std::optional<DbError> runAr4(UpgradeStep::Context& c)
{
    if (c.settings.isComplete(QStringLiteral("AR4")))
        return std::nullopt;
    c.ar4Ran = true;
    // Flagged first: the step runs once even when a statement fails.
    c.settings.markComplete(QStringLiteral("AR4"));

    const Dialect& d = c.db.dialect();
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
        if (auto error = c.db.exec(sql, params)) {
            c.reportStepError(QStringLiteral("AR4"), error->number, error->text);
            break;
        }
    }
    return std::nullopt;
}

// AR5: the currency table reloaded from the installed file.
std::optional<DbError> reloadCurrencies(UpgradeStep::Context& c)
{
    if (c.settings.isComplete(QStringLiteral("AR5")))
        return std::nullopt;
    // The reload runs in one transaction: a bad file leaves the currency table as it
    // was, and the flag unset so that the next start tries again.
    QFile file(c.currencyFile);
    if (!file.open(QIODevice::ReadOnly)) {
        c.reportStepError(QStringLiteral("AR5"), QStringLiteral("53"),
                          QStringLiteral("Impossibile trovare il file"));
        return std::nullopt;
    }
    QString text = TextFile::decode(file.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the line break that ends the last line
    Transaction transaction(c.db);
    if (auto error = transaction.error()) {
        c.reportStepError(QStringLiteral("AR5"), error->number, error->text);
        return std::nullopt;
    }
    if (auto error = c.db.exec(QStringLiteral("DELETE FROM T_DIVISE"))) {
        c.reportStepError(QStringLiteral("AR5"), error->number, error->text);
        return std::nullopt;
    }
    for (const QString& line : lines) {
        const QStringList fields = line.split(QLatin1Char(';'));
        if (fields.size() < 2) {
            c.reportStepError(QStringLiteral("AR5"), QStringLiteral("9"),
                              QStringLiteral("Indice non compreso nell'intervallo"));
            return std::nullopt;
        }
        if (fields[1].isEmpty())
            continue;
        if (auto error = c.db.exec(QStringLiteral("INSERT INTO T_DIVISE (COD, DES) VALUES (?, ?)"),
                                   {fields[0], fields[1]})) {
            c.reportStepError(QStringLiteral("AR5"), error->number, error->text);
            return std::nullopt;
        }
    }
    if (auto error = c.settings.markComplete(QStringLiteral("AR5"))) {
        c.reportStepError(QStringLiteral("AR5"), error->number, error->text);
        return std::nullopt;
    }
    if (auto error = transaction.commit())
        c.reportStepError(QStringLiteral("AR5"), error->number, error->text);
    return std::nullopt;
}

// Account type 23 of an earlier version becomes 99 "Altro Rapporto".
std::optional<DbError> maintainAccountTypeCodes(UpgradeStep::Context& c)
{
    Query q = c.db.query(QStringLiteral("SELECT COD FROM T_TRAP WHERE COD=?"), {QStringLiteral("23")});
    if (!q.ok() || !q.next())
        return std::nullopt;
    Transaction transaction(c.db);
    if (c.db.exec(QStringLiteral("DELETE FROM T_TRAP WHERE COD=?"), {QStringLiteral("23")}))
        return std::nullopt;
    if (c.db.exec(QStringLiteral("INSERT INTO T_TRAP (COD, DES) VALUES (?, ?)"),
                  {QStringLiteral("99"), QStringLiteral("Altro Rapporto")}))
        return std::nullopt;
    transaction.commit();
    return std::nullopt;
}

// PGO: the transaction numbers of the local database widened to whole numbers.
std::optional<DbError> widenTransactionNumbers(UpgradeStep::Context& c)
{
    if (c.settings.isComplete(QStringLiteral("PGO")))
        return std::nullopt;
    if (c.localMode) {
        const QString table = QStringLiteral("B_OPERAZIONI");
        if (auto sql = c.db.dialect().alterColumnType(table, columnOf(table, QStringLiteral("PROG_OPE")))) {
            if (auto error = c.db.exec(*sql)) {
                c.reportStepError(QStringLiteral("PGO"), error->number, error->text);
                return std::nullopt;
            }
        }
    }
    if (auto error = c.settings.markComplete(QStringLiteral("PGO")))
        c.reportStepError(QStringLiteral("PGO"), error->number, error->text);
    return std::nullopt;
}

// The indexes the request lists read through, on a database created before them:
// only the missing ones are created, so the step may run on every start.
std::optional<DbError> addListIndexes(UpgradeStep::Context& c)
{
    for (const QStringList& columns : Schema::listIndexes()) {
        Query q = c.db.query(c.db.dialect().indexQuery(), {Dialect::indexName(general, columns), general});
        if (!q.ok()) {
            c.reportStepError(QStringLiteral("indici elenchi"), QString(),
                              QStringLiteral("impossibile leggere gli indici di ") + general);
            return std::nullopt;
        }
        if (q.next())
            continue;
        if (auto error = c.db.exec(c.db.dialect().createIndex(general, columns))) {
            c.reportStepError(QStringLiteral("indici elenchi"), error->number, error->text);
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// The index that reads the list of requests to answer in its order, on a database
// created before it; the step may run on every start.
std::optional<DbError> addSummaryOrderIndex(UpgradeStep::Context& c)
{
    if (auto error = SummarySortKey::ensure(c.db))
        c.reportStepError(QStringLiteral("indice ordine sintesi"), error->number, error->text);
    return std::nullopt;
}

// The indexes of the search across requests, on a database created before them.
std::optional<DbError> addSearchIndexes(UpgradeStep::Context& c)
{
    if (auto error = SearchIndexes::ensure(c.db))
        c.reportStepError(QStringLiteral("indici ricerca"), error->number, error->text);
    return std::nullopt;
}

} // namespace

void UpgradeStep::Context::reportStepError(const QString& step, const QString& number,
                                           const QString& text) const
{
    dialogs.message(QStringLiteral("Errore ") + step + QStringLiteral(": ") + number + QLatin1Char(' ') +
                        text,
                    programTitle(), Icon::None);
}

const QList<UpgradeStep>& UpgradeStep::all()
{
    static const QList<UpgradeStep> steps{
        {QStringLiteral("engine setup"), prepareEngine, true},
        {QStringLiteral("settings store"), createSettingsStore, true},
        {QStringLiteral("FXD receipt columns"), addReceiptColumns, true},
        {QStringLiteral("link codes"), maintainLinkCodes},
        {QStringLiteral("AR4"), runAr4},
        {QStringLiteral("AR5 currencies"), reloadCurrencies},
        {QStringLiteral("account type codes"), maintainAccountTypeCodes},
        {QStringLiteral("PGO transaction numbers"), widenTransactionNumbers},
        {QStringLiteral("list indexes"), addListIndexes},
        {QStringLiteral("summary order index"), addSummaryOrderIndex},
        {QStringLiteral("search indexes"), addSearchIndexes},
    };
    return steps;
}

} // namespace vespo
