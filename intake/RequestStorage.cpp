/*
 * Turns the parsed elements of one request file into table rows and writes them as one unit of a
 * LoadBatch. A reader calls begin for the file, then startRecord, field and saveRecord for each
 * record, and finish once at the end; rows gather in memory until finish. field maps each element
 * through a fixed rule table to a column position, cuts text to the column's width and collects
 * the inputs of the request's summary. A request key is checked against the stored requests once
 * it is complete, and a stored request is replaced only when the user answers yes. finish checks
 * the keys again under locks inside the file's transaction, writes the rows, copies the subjects
 * into B_SOGGETTI, and tries again when another workstation stored a request in the meantime.
 */
#include "RequestStorage.h"

#include <algorithm>
#include <array>

#include <QHash>
#include <QRegularExpression>

#include "Conversions.h"
#include "LoadBatch.h"
#include "RequestDeletion.h"
#include "RequestFolder.h"
#include "Schema.h"

namespace vespo {

namespace {

const QString generalTable = QStringLiteral("A_DATIGENERALI");
const QString subjectTable = QStringLiteral("A_SOGGETTI");
const QString transactionTable = QStringLiteral("A_OPERAZIONI");
const QString answerSubjectTable = QStringLiteral("B_SOGGETTI");
const QString birthDate = QStringLiteral("DATA_NASCITA");
// The check before storing and the check inside the transaction both use this count; zero means
// the key is not stored yet.
const QString countSql = QStringLiteral("SELECT COUNT(*) FROM A_DATIGENERALI WHERE CODICE_UNIVOCO=?");

// Any kind other than General and Subject falls through to the transaction table.
const QString& tableOf(RecordKind kind)
{
    return kind == RecordKind::General   ? generalTable
           : kind == RecordKind::Subject ? subjectTable
                                         : transactionTable;
}

// The position of a column in its table's stored order; a row holds one value per column.
int position(RecordKind kind, const char* column)
{
    // Positions are looked up by name in the schema, so every rule and row index follows the
    // schema's column order.
    const int index = Schema::table(tableOf(kind)).columnIndex(QString::fromLatin1(column));
    // Only debug builds stop on a column that is missing from the schema; release builds get -1.
    Q_ASSERT(index >= 0);
    return index;
}

// Columns the storage sets itself, beside those filled from the file's elements.
struct Positions
{
    // Each field is resolved once, when the single instance in at() is first built.
    int gKey = position(RecordKind::General, "CODICE_UNIVOCO");
    int gOperator = position(RecordKind::General, "CF_OPERATORE_FINANZIARIO");
    int gEnte = position(RecordKind::General, "ENTE");
    int gKind = position(RecordKind::General, "TIPO_RICHIESTA");
    int gSummary = position(RecordKind::General, "INDAGINE_SINTESI");
    int gOutcome = position(RecordKind::General, "DIA_ESITO");
    int sKey = position(RecordKind::Subject, "CODICE_UNIVOCO");
    int sCf = position(RecordKind::Subject, "CF");
    int sPiva = position(RecordKind::Subject, "PIVA");
    int tKey = position(RecordKind::Transaction, "CODICE_UNIVOCO");
    int tAmount = position(RecordKind::Transaction, "IMPORTO");
    int tDescription = position(RecordKind::Transaction, "DESCRIZIONE_OPERAZIONE");
};

// Built on first use and then shared, so the positions stay the same for the whole run.
const Positions& at()
{
    static const Positions positions;
    return positions;
}

// How field treats an element beyond writing its column: the parts of the key, the inputs of the
// summary, and the elements that count only in a given context.
enum class Special
{
    None,
    RequestCode,
    OperatorCode,
    Kind,
    FirstName,
    Surname,
    Denomination,
    Address,
    Transaction
};

// What one element name maps to.
struct Rule
{
    RecordKind kind;
    int column; // position in the table's stored order
    Special special = Special::None;
    int seatColumn = -1; // an address element inside a seat of business
};

// What the storage writes of each kind of row: the columns filled from elements or
// set by the storage, in stored order, with their widths by the too-long rule.
struct Layout
{
    // The column positions written on insert, ascending and without duplicates; a row's values are
    // picked in this order.
    QList<int> stored;
    // The names of those columns in the same order, given to the prepared insert so that values
    // and columns line up.
    QStringList storedNames;
    QList<int> widths; // by position, 0: no limit
};

// Built once and keyed by element name; field only logs a name that is not in this table.
const QHash<QString, Rule>& rules()
{
    static const QHash<QString, Rule> all = [] {
        QHash<QString, Rule> r;
        const auto general = [&](const char* element, const char* column, Special special = Special::None) {
            r.insert(QString::fromLatin1(element),
                     {RecordKind::General, position(RecordKind::General, column), special});
        };
        // The request's own code fills the key column; the operator code may extend it later.
        general("CODICE_UNIVOCO_RICHIESTA", "CODICE_UNIVOCO", Special::RequestCode);
        general("CODICE_ORGANO_PROCEDENTE", "CODICE_ORGANO_PROCEDENTE");
        general("PROTOCOLLO_RICHIESTA", "PROTOCOLLO_RICHIESTA");
        general("DATA_RICHIESTA", "DATA_RICHIESTA");
        general("CODICE_STRUTTURA_RICHIEDENTE", "CODICE_STRUTTURA_RICHIEDENTE");
        general("DESCRIZIONE_STRUTTURA_RICHIEDENTE", "DES_STRUTTURA_RICHIEDENTE");
        general("CODICE_FISCALE_STRUTTURA_RICHIEDENTE", "CF_STRUTTURA_RICHIEDENTE");
        general("PROTOCOLLO_AUTORIZZAZIONE", "PROTOCOLLO_AUTORIZZAZIONE");
        general("DATA_AUTORIZZAZIONE", "DATA_AUTORIZZAZIONE");
        general("CODICE_STRUTTURA_AUTORIZZANTE", "CODICE_STRUTTURA_AUTORIZZANTE");
        general("DESCRIZIONE_STRUTTURA_AUTORIZZANTE", "DES_STRUTTURA_AUTORIZZANTE");
        general("DATA_INIZIO_INDAGINE", "DATA_INIZIO");
        general("DATA_FINE_INDAGINE", "DATA_FINE");
        general("TIPO_RICHIESTA", "TIPO_RICHIESTA");
        general("CODICE_FISCALE_STRUTTURA_ACCENTRATA", "CF_STRUTT_ACCENTRATA");
        // When this element comes after the request code, it rebuilds the key as operator code,
        // '-', request code.
        general("CODICE_FISCALE_OPERATORE_FINANZIARIO", "CF_OPERATORE_FINANZIARIO", Special::OperatorCode);
        general("TERMINE_RISPOSTA", "TERMINE_RISPOSTA");
        general("MOTIVAZIONE_APPROFONDIMENTI", "MOTIVAZIONI");

        const auto subject = [&](const char* element, const char* column, Special special = Special::None) {
            r.insert(QString::fromLatin1(element),
                     {RecordKind::Subject, position(RecordKind::Subject, column), special});
        };
        subject("TIPO", "TIPO", Special::Kind);
        subject("CF", "CF");
        subject("PIVA", "PIVA");
        subject("NOME", "NOME", Special::FirstName);
        subject("COGNOME", "COGNOME", Special::Surname);
        // A denomination becomes the summary's surname only for a subject of kind PNF.
        subject("DENOMINAZIONE_PNF", "DENOMINAZIONEPNF", Special::Denomination);
        subject("DATA_NASCITA", "DATA_NASCITA");
        subject("COMUNE_NASCITA", "COMUNE_NASCITA");
        subject("STATO_NASCITA", "STATO_NASCITA");
        // Address elements fill the R columns of a residence, the S columns of a seat of business.
        for (const char* element : {"VIA", "COMUNE", "PROVINCIA", "CAP", "STATO"}) {
            // For example, VIA maps to column RVIA for a residence and to SVIA for a seat of
            // business; field picks one of the two by context.
            const QByteArray name(element);
            r.insert(QString::fromLatin1(element),
                     {RecordKind::Subject, position(RecordKind::Subject, ("R" + name).constData()),
                      Special::Address, position(RecordKind::Subject, ("S" + name).constData())});
        }

        // The elements of a transaction carry the names of its columns.
        const QList<Column>& transactionColumns = Schema::table(transactionTable).columns;
        // Every transaction column except the key can be filled from an element of the same name;
        // field honours these elements only inside the transaction list.
        for (int c = 0; c < transactionColumns.size(); ++c)
            if (c != at().tKey)
                r.insert(transactionColumns[c].name, {RecordKind::Transaction, c, Special::Transaction});
        return r;
    }();
    return all;
}

// Indexes the three-entry arrays (pending rows, layouts, inserts) by the kind's enum value.
int kindIndex(RecordKind kind)
{
    return int(kind);
}

// Built once from the rules and from the columns the storage sets itself; the layouts depend only
// on the schema.
const Layout& layoutOf(RecordKind kind)
{
    static const std::array<Layout, 3> layouts = [] {
        // Sets, because several rules and fixed columns may name the same position.
        std::array<QSet<int>, 3> stored;
        for (const Rule& rule : rules()) {
            stored[kindIndex(rule.kind)].insert(rule.column);
            if (rule.seatColumn >= 0)
                stored[kindIndex(rule.kind)].insert(rule.seatColumn);
        }
        const Positions& p = at();
        // Columns the storage fills itself, beside the rules' columns; the operator code and the
        // request kind already come from rules.
        stored[kindIndex(RecordKind::General)] += {p.gKey, p.gEnte, p.gSummary, p.gOutcome};
        stored[kindIndex(RecordKind::Subject)] += {p.sKey, p.sCf, p.sPiva};
        stored[kindIndex(RecordKind::Transaction)] += {p.tKey};

        std::array<Layout, 3> result;
        for (RecordKind each : {RecordKind::General, RecordKind::Subject, RecordKind::Transaction}) {
            const Table& table = Schema::table(tableOf(each));
            Layout& layout = result[kindIndex(each)];
            layout.stored = stored[kindIndex(each)].values();
            // Ascending positions give each kind one fixed column order for its prepared insert.
            std::sort(layout.stored.begin(), layout.stored.end());
            for (int c : std::as_const(layout.stored))
                layout.storedNames << table.columns[c].name;
            // Widths cover every column of the table, not only the stored ones, because set looks
            // them up by position.
            for (const Column& column : table.columns)
                layout.widths << RequestStorage::widthOf(table.name, column.name);
        }
        return result;
    }();
    return layouts[kindIndex(kind)];
}

// The parent elements that field compares with its context argument.
const QString residence = QStringLiteral("RESIDENZA_ANAGRAFICA");
const QString seat = QStringLiteral("SEDE_ATTIVITA");
const QString transactionList = QStringLiteral("ELENCO_OPERAZIONI_INPUT");

// Used in finish's failure message to name the kind of row being written.
QString kindCode(RecordKind kind)
{
    return kind == RecordKind::General   ? QStringLiteral("DG")
           : kind == RecordKind::Subject ? QStringLiteral("SO")
                                         : QStringLiteral("OP");
}

QString openText(RecordKind kind)
{
    return kind == RecordKind::General   ? QStringLiteral("Apre DATIGENERALI")
           : kind == RecordKind::Subject ? QStringLiteral("Apre A_SOGGETTI")
                                         : QStringLiteral("Apre A_OPERAZIONI");
}

// The amount of a request file: a plain number with '.' or ',' as the decimal
// separator, or the Italian form with thousands dots.
std::optional<double> parseAmount(const QString& text)
{
    // Accepts at most one decimal part with '.' or ',' and no thousands separators: "-12,5"
    // matches, "1.234,56" does not.
    static const QRegularExpression plain(QStringLiteral(R"(^\s*[+-]?\d+([.,]\d+)?\s*$)"));
    if (plain.match(text).hasMatch()) {
        bool ok = false;
        const double value = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (ok)
            return value;
    }
    return conv::parseNumber(text.trimmed());
}

// The columns B_SOGGETTI takes from A_SOGGETTI (the birth date last, as a date),
// with their positions in A_SOGGETTI's rows.
struct SubjectCopy
{
    // The B_SOGGETTI column names in that table's own order, keeping only those A_SOGGETTI also
    // has, with DATA_NASCITA added last.
    QStringList columns;
    // For each entry of columns, the position in an A_SOGGETTI row that its value is read from.
    QList<int> from;
    // Positions within columns, and so within the inserted values, of the three states that
    // default to ITA and of the seat's town, which decides whether the seat's state gets that
    // default.
    int birthState = -1, residenceState = -1, seatTown = -1, seatState = -1;
};

const SubjectCopy& subjectCopy()
{
    // Built once; columns of B_SOGGETTI that A_SOGGETTI lacks are left out of the insert.
    static const SubjectCopy copy = [] {
        SubjectCopy c;
        const Table& source = Schema::table(subjectTable);
        for (const Column& column : Schema::table(answerSubjectTable).columns)
            if (column.name != birthDate)
                if (const int index = source.columnIndex(column.name); index >= 0) {
                    c.columns << column.name;
                    c.from << index;
                }
        // Looked up before the birth date is appended, so they index the values that are copied
        // one to one.
        c.birthState = int(c.columns.indexOf(QStringLiteral("STATO_NASCITA")));
        c.residenceState = int(c.columns.indexOf(QStringLiteral("RSTATO")));
        c.seatTown = int(c.columns.indexOf(QStringLiteral("SCOMUNE")));
        c.seatState = int(c.columns.indexOf(QStringLiteral("SSTATO")));
        // The birth date goes last because copySubjects converts it to a date instead of copying
        // it.
        c.columns << birthDate;
        c.from << source.columnIndex(birthDate);
        return c;
    }();
    return copy;
}

} // namespace

struct RequestStorage::NameRules
{
    // The document the rules were built for, compared by address with the document field receives.
    const RequestDocument* doc = nullptr;
    QList<const Rule*> rules; // by name index, nullptr: no rule
};

struct RequestStorage::Statements
{
    // One insert per kind, prepared on first use and indexed by kindIndex.
    std::array<std::optional<Statement>, 3> inserts;
    std::optional<Statement> answerSubjects;
    std::optional<Statement> clearAnswerSubjects;
    // The count statement kept on SQLite; on other engines countStored runs a fresh query each
    // time.
    std::optional<Statement> count;
};

// Memo columns are capped at 4000 characters and text columns at their declared width; other types
// and unknown columns give 0, which means no limit.
int RequestStorage::widthOf(const QString& table, const QString& column)
{
    const Column* c = Schema::table(table).column(column);
    if (!c)
        return 0;
    if (c->type == ColumnType::Memo)
        return 4000;
    return c->type == ColumnType::Text ? c->width : 0;
}

// The batch is held by reference, so it must outlive this storage; it opens and closes each file's
// transaction.
RequestStorage::RequestStorage(Database& db, Dialogs& dialogs, DebugLog log, LoadBatch& batch)
    : m_db(db), m_dialogs(dialogs), m_log(std::move(log)), m_batch(batch)
{
}

RequestStorage::~RequestStorage() = default;

// Created on first need; on a server, begin and each try of finish drop it, so statements there
// never span transactions.
RequestStorage::Statements& RequestStorage::statements()
{
    if (!m_statements)
        m_statements = std::make_unique<Statements>();
    return *m_statements;
}

// Prepared on first use for each kind, with the columns of that kind's layout.
Statement& RequestStorage::insertOf(RecordKind kind)
{
    auto& insert = statements().inserts[kindIndex(kind)];
    if (!insert)
        insert = m_db.prepareInsert(tableOf(kind), layoutOf(kind).storedNames);
    return *insert;
}

// Prepared statements are kept across files and tries only on SQLite; on other engines they are
// rebuilt for each transaction.
bool RequestStorage::keepsStatements() const
{
    return m_db.engine() == Engine::Sqlite;
}

// Writes the number of stored requests with the key into found; found is set only when no error is
// returned.
std::optional<DbError> RequestStorage::countStored(const QString& key, int* found)
{
    if (!keepsStatements()) {
        // Outside the file's transaction on a server: a statement of its own.
        Query q = m_db.query(countSql, {key});
        if (auto error = q.error())
            return error;
        *found = q.next() ? q.value(0).toInt() : 0;
        return std::nullopt;
    }
    auto& count = statements().count;
    if (!count)
        count = m_db.prepare(countSql);
    // On failure the error is returned and found is left as it was.
    if (!count->exec({key}))
        return count->error();
    *found = count->next() ? count->value(0).toInt() : 0;
    // Releases the kept statement's result so that it can run again for the next key.
    count->finish();
    return std::nullopt;
}

// Resets every per-file field, so nothing from one file carries into the next; the token
// identifies the file to the batch.
void RequestStorage::begin(const QString& path, int token)
{
    if (m_nameRules)
        m_nameRules->doc = nullptr; // the next document may take the same place
    // On a server, no statement outlives the previous file's transaction.
    if (!keepsStatements())
        m_statements.reset();
    m_path = path;
    m_token = token;
    // Records the previous file left open are dropped without being saved.
    for (auto& pending : m_pending)
        pending.reset();
    m_rows.clear();
    m_key.clear();
    m_checked.clear();
    m_replaced.clear();
    m_stop = Stop::None;
    m_problem.clear();
    m_requestCode.clear();
    m_warnings.clear();
    m_firstName.clear();
    m_surname.clear();
    m_description.clear();
    m_subjectKind.clear();
    m_summary.clear();
}

// Opens a fresh pending row of the kind and replaces any unsaved one; nothing happens while
// aborted() holds.
void RequestStorage::startRecord(RecordKind kind)
{
    if (aborted())
        return;
    const bool logging = m_log.enabled();
    if (logging)
        m_log.write(openText(kind));
    Row row{kind, {}};
    // One null value per table column, so later steps can index the row by position.
    row.values.resize(Schema::table(tableOf(kind)).columns.size());
    // A new general record forgets the previous request's code, so its operator code cannot be
    // joined to that code.
    if (kind == RecordKind::General)
        m_requestCode.clear();
    if (kind == RecordKind::Subject) {
        // Subject and transaction rows take the key known when they open, with an empty string for
        // a key not yet read; CF and PIVA start as empty strings, not null.
        row.values[at().sKey] = m_key.isNull() ? QStringLiteral("") : m_key;
        row.values[at().sCf] = QStringLiteral("");
        row.values[at().sPiva] = QStringLiteral("");
    } else if (kind == RecordKind::Transaction) {
        row.values[at().tKey] = m_key.isNull() ? QStringLiteral("") : m_key;
    }
    m_pending[kindIndex(kind)] = std::move(row);
    if (logging)
        m_log.write(openText(kind) + QStringLiteral(" - OK"));
}

// Moves the pending row of the kind into the file's rows; a general row is moved only after its
// key passes checkKey.
void RequestStorage::saveRecord(RecordKind kind)
{
    auto& pending = m_pending[kindIndex(kind)];
    if (aborted() || !pending)
        return;
    // A request without the operator code was never checked: check it now, so
    // that no second request with the same key is ever stored.
    if (kind == RecordKind::General) {
        // The row's key is the request code alone, or the operator code joined to it once both
        // were read.
        m_key = pending->values[at().gKey].toString();
        if (!checkKey())
            return;
    }
    m_rows << std::move(*pending);
    pending.reset();
}

// Stops the file as refused, so finish returns Refused; the problem is kept as the reason.
void RequestStorage::refuse(const QString& problem, const QString& message)
{
    m_stop = Stop::Refused;
    m_problem = problem;
    m_dialogs.message(message, QStringLiteral("Errore caricamento indagine"), Icon::Critical);
}

// The key is complete: it must name one request folder, fit its column and, when
// it is stored already, be replaced only with the user's consent.
bool RequestStorage::checkKey()
{
    // A key already checked in this file, including any answer the user gave about it, is not
    // counted or asked about again.
    if (m_checked.contains(m_key))
        return true;
    if (m_key.isEmpty()) {
        refuse(QStringLiteral("manca il codice dell'indagine (CODICE_UNIVOCO_RICHIESTA)"),
               QStringLiteral("Il file : ") + m_path +
                   QStringLiteral(" non contiene il codice dell'indagine (CODICE_UNIVOCO_RICHIESTA): "
                                  "il file non è stato caricato."));
        return false;
    }
    // The key names the request's folder, so RequestFolder decides which characters it may hold;
    // the CODICE_UNIVOCO column bounds its length.
    if (!RequestFolder::isSafeCode(m_key) ||
        m_key.size() > widthOf(generalTable, QStringLiteral("CODICE_UNIVOCO"))) {
        refuse(QStringLiteral("codice indagine non valido: ") + m_key,
               QStringLiteral("Il codice Indagine ") + m_key +
                   QStringLiteral(" contiene caratteri non ammessi o è troppo lungo: il file ") + m_path +
                   QStringLiteral(" non è stato caricato."));
        return false;
    }
    if (m_log.enabled())
        m_log.write(QStringLiteral("codice univoco lettura A_DATIGENERALI: ") + m_key);
    int found = 0;
    // A failed count refuses the file, with the database's description as the reason.
    if (auto error = countStored(m_key, &found)) {
        m_stop = Stop::Refused;
        m_problem = error->describe();
        m_dialogs.message(QStringLiteral("errore apri ") + error->describe(), programTitle(), Icon::Critical);
        return false;
    }
    if (m_log.enabled())
        m_log.write(QStringLiteral(" Apertura CaricaCampo_ADATIGENERALI - OK - RecorCount=") +
                    QString::number(found));
    // From here the key counts as checked for this file, whatever the user answers about replacing
    // it.
    m_checked.insert(m_key);
    // A key with no stored rows passes; otherwise the answer given in replaceStored decides.
    return found == 0 || replaceStored(m_key);
}

// The request is stored already: replaced only with the user's consent, else kept.
bool RequestStorage::replaceStored(const QString& key)
{
    // Any answer but Yes keeps the stored request and stops the file as kept; Yes marks the key so
    // that its rows are deleted before the new ones are written.
    const Answer answer =
        m_dialogs.question(QStringLiteral("Il codice Indagine ") + key +
                               QStringLiteral(" è già registrato. Vuoi sostituire la richiesta esistente?"),
                           QStringLiteral("Indagine già registrata"), Buttons::YesNo, Icon::Question);
    if (answer != Answer::Yes) {
        m_stop = Stop::Kept;
        return false;
    }
    m_replaced.insert(key);
    return true;
}

void RequestStorage::set(Row& row, int column, const QString& name, const QString& text)
{
    // A null text is stored as an empty string, so the text columns set here are never null.
    QString value = text.isNull() ? QStringLiteral("") : text;
    const int width = layoutOf(row.kind).widths[column];
    const bool logging = m_log.enabled();
    // For example, with width 16 and a 20-character value, the first 16 characters are stored and
    // the cut is logged.
    if (width > 0 && value.size() > width) {
        if (logging)
            m_log.write(QStringLiteral("(CAMPOTRONCATO:) ") + name + QStringLiteral(" (VALORE:) ") + value +
                        QStringLiteral(" (LUNGHEZZA:) ") + QString::number(value.size()) +
                        QStringLiteral(" (MASSIMO:) ") + QString::number(width));
        value.truncate(width);
    }
    if (logging)
        m_log.write(QStringLiteral("(CAMPOSCRITTO:) ") + name + QStringLiteral(" (VALORE:) ") + value);
    row.values[column] = std::move(value);
}

// Returns false when the file is already stopped, or when an operator code completes a key that
// fails checkKey; every other element returns true, whether it has a rule or not.
bool RequestStorage::field(const QString& name, const RequestDocument& doc, int element,
                           const QString& context)
{
    if (aborted())
        return false;
    const bool logging = m_log.enabled();
    // The rule of each of the document's names is looked up once per file.
    if (!m_nameRules)
        m_nameRules = std::make_unique<NameRules>();
    NameRules& known = *m_nameRules;
    // Rebuilt when the document changes or its number of names has changed, so that each name
    // index maps to its rule.
    if (known.doc != &doc || known.rules.size() != doc.names().size()) {
        known.doc = &doc;
        known.rules.clear();
        for (const QString& each : doc.names()) {
            const auto it = rules().constFind(each);
            known.rules << (it == rules().cend() ? nullptr : &*it);
        }
    }
    // QList::value yields nullptr for an index past the end, which is treated like a name without
    // a rule.
    const Rule* found = known.rules.value(doc.element(element).name);
    if (!found) {
        if (logging)
            m_log.write(QStringLiteral("(CAMPOLETTO  :) ") + name + QStringLiteral(" (VALORE:) ") +
                        doc.textContent(element));
        return true;
    }
    const Rule& rule = *found;
    const QString text = doc.textContent(element);
    if (logging)
        m_log.write(QStringLiteral("(CAMPOLETTO  :) ") + name + QStringLiteral(" (VALORE:) ") + text);

    // Names that only count in their context.
    int column = rule.column;
    // Address elements outside a residence or a seat are ignored, and so are transaction elements
    // outside the transaction list.
    if (rule.special == Special::Address) {
        if (context == seat)
            column = rule.seatColumn;
        else if (context != residence)
            return true;
    } else if (rule.special == Special::Transaction && context != transactionList) {
        return true;
    }

    // The summary's inputs follow the last value read.
    switch (rule.special) {
    case Special::Kind:
        m_subjectKind = text;
        break;
    case Special::FirstName:
        m_firstName = text;
        break;
    case Special::Surname:
        // A surname counts only for a subject of kind PF and a denomination only for kind PNF, so
        // the subject's kind must be read before them.
        if (m_subjectKind == QLatin1String("PF"))
            m_surname = text;
        break;
    case Special::Denomination:
        if (m_subjectKind == QLatin1String("PNF"))
            m_surname = text.left(48);
        break;
    default:
        break;
    }

    auto& pending = m_pending[kindIndex(rule.kind)];
    if (!pending)
        return true; // no record of this kind is open: nothing to fill

    Row& row = *pending;
    switch (rule.special) {
    case Special::RequestCode:
        // Blanks around a code are no part of it (a code of blanks is none): the key
        // names the request's folder and is compared as it is.
        if (logging)
            m_log.write(QStringLiteral("Imposta rDG!CODICE_UNIVOCO=") + text);
        set(row, at().gKey, name, text.trimmed());
        // The key is read back after set, so it holds the trimmed code as cut to the column's
        // width.
        m_requestCode = m_key = row.values[at().gKey].toString();
        m_log.write(QStringLiteral("Imposta rDG!CODICE_UNIVOCO ok"));
        return true;
    case Special::OperatorCode: {
        const QString code = text.trimmed();
        set(row, at().gOperator, name, code);
        // ENTE takes the operator code unless it is already filled.
        if (row.values[at().gEnte].toString().isEmpty())
            row.values[at().gEnte] = row.values[at().gOperator];
        if (m_requestCode.isEmpty())
            return true; // no request code (yet): the key is checked when the record is saved
        // Built from the request's own code: a repeated operator element replaces the first.
        if (!code.isEmpty())
            row.values[at().gKey] = code + QLatin1Char('-') + m_requestCode;
        // For example, operator "01234567890" and request "ABC" give the key "01234567890-ABC"; an
        // empty operator code leaves the request code as the key.
        m_key = row.values[at().gKey].toString();
        return checkKey();
    }
    case Special::Transaction:
        if (column == at().tAmount) {
            // A blank amount is stored as null rather than zero.
            if (text.trimmed().isEmpty()) {
                row.values[column] = QVariant();
                return true;
            }
            const auto amount = parseAmount(text);
            // An amount that is not numeric does not refuse the file: the column stays null, and a
            // warning, a log entry and a message report it.
            if (!amount) {
                const QString description = QStringLiteral("importo non numerico");
                m_warnings << QStringLiteral("IMPORTO non numerico lasciato vuoto: ") + text;
                m_log.write(QStringLiteral("(CAMPOERRORE:) ") + name + QStringLiteral(" (VALORE:) ") + text +
                            QStringLiteral(" Errore: ") + description);
                m_dialogs.message(QStringLiteral("errore CaricaCampi - CAMPO=") + name +
                                      QStringLiteral("  Valore=") + text + QStringLiteral("Errore: ") +
                                      description,
                                  programTitle(), Icon::None);
                return true;
            }
            // Stored as a number rather than through set, so no width applies to it.
            row.values[column] = *amount;
            if (logging)
                m_log.write(QStringLiteral("(CAMPOSCRITTO:) ") + name + QStringLiteral(" (VALORE:) ") + text);
            return true;
        }
        // The full description feeds the summary, while the column gets at most its first 150
        // characters, which set may cut further to the column's width.
        if (column == at().tDescription) {
            m_description = text;
            set(row, column, name, text.left(150));
            return true;
        }
        break;
    default:
        break;
    }
    set(row, column, name, text);
    return true;
}

// Returns early for a file already kept or refused; otherwise it refuses repeated or missing keys,
// then writes all rows in one transaction of the batch.
RequestStorage::Outcome RequestStorage::finish()
{
    if (m_stop == Stop::Kept)
        return Outcome::Kept;
    if (m_stop == Stop::Refused)
        return Outcome::Refused;

    // Two general records with the same key refuse the whole file, since only one of them could be
    // stored.
    QSet<QString> keys;
    for (const Row& row : std::as_const(m_rows))
        if (row.kind == RecordKind::General) {
            const QString key = row.values[at().gKey].toString();
            if (keys.contains(key)) {
                refuse(QStringLiteral("indagine ripetuta nel file: ") + key,
                       QStringLiteral("Il file : ") + m_path +
                           QStringLiteral(" contiene più volte l'indagine ") + key +
                           QStringLiteral(": il file non è stato caricato."));
                return Outcome::Refused;
            }
            keys.insert(key);
        }
    // With no general row, checkKey on an empty key shows the refusal for a missing code.
    if (keys.isEmpty()) {
        m_key.clear();
        checkKey(); // refuses: no request code
        return Outcome::Refused;
    }

    // Summary of the request: S = surname or denomination, N = first name, D = description.
    const QString kind = [&] {
        for (const Row& row : std::as_const(m_rows))
            if (row.kind == RecordKind::General && row.values[at().gKey].toString() == m_key)
                return row.values[at().gKind].toString();
        return QString();
    }();
    std::optional<QString> summary;
    // For example, kind "3" with surname ROSSI, first name MARIO and description BONIFICO gives
    // "ROSSI MARIO/BONIFICO"; kinds other than 1 to 4 leave the summary unset.
    if (kind == QLatin1String("1"))
        summary = m_surname + QLatin1Char(' ') + m_firstName;
    else if (kind == QLatin1String("2"))
        summary = m_description;
    else if (kind == QLatin1String("3"))
        summary = m_surname + QLatin1Char(' ') + m_firstName + QLatin1Char('/') + m_description;
    else if (kind == QLatin1String("4"))
        summary = m_surname + QLatin1Char(' ') + m_firstName + QStringLiteral(" - DOCUMENTI");
    // Every general row gets an empty DIA_ESITO; only the row of m_key gets the summary, cut to 50
    // characters.
    for (Row& row : m_rows)
        if (row.kind == RecordKind::General) {
            row.values[at().gOutcome] = QStringLiteral("");
            if (summary && row.values[at().gKey].toString() == m_key)
                row.values[at().gSummary] = summary->left(50);
        }
    m_summary = summary ? summary->left(50) : QString();

    // Each pass is one attempt at the file's transaction; a pass repeats only after the user
    // agrees to replace a request that another workstation stored in the meantime.
    for (;;) {
        if (!keepsStatements())
            m_statements.reset(); // each try is a transaction of its own
        // Starts as DG so that a failed begin is reported as such; write sets it to the kind of
        // each row it inserts.
        QString failedKind = QStringLiteral("DG");
        m_storedMeanwhile.clear();
        std::optional<DbError> error = m_batch.beginFile(m_token);
        const bool begun = !error;
        if (!error)
            error = write(&failedKind);
        if (!error)
            error = copySubjects();
        // The file is closed as successful only when the begin, the writes and the subject copy
        // all succeeded; a begun file with any error is closed as failed, and a file that was
        // never begun is not closed.
        if (begun && !error)
            error = m_batch.endFile(true);
        if (begun && error)
            m_batch.endFile(false);
        if (error && !m_storedMeanwhile.isEmpty()) {
            // Another workstation stored the request since the check: the same question
            // as for a request found stored, asked with no transaction open.
            m_log.write(QStringLiteral("Indagine registrata nel frattempo da un'altra postazione: ") +
                        m_storedMeanwhile);
            // Yes adds the key to m_replaced, so the next pass deletes its rows before writing;
            // any other answer keeps the stored request.
            if (!replaceStored(m_storedMeanwhile))
                return Outcome::Kept;
            continue;
        }
        // Any other error fails the file, with its description as the reason.
        if (error) {
            m_problem = error->describe();
            m_dialogs.message(QStringLiteral("Errore Chiudi ") + failedKind + QLatin1Char(' ') +
                                  error->describe() + QStringLiteral("\rIl file ") + m_path +
                                  QStringLiteral(" non è stato caricato."),
                              programTitle(), Icon::Critical);
            return Outcome::Failed;
        }
        // The outcome is Replaced when at least one key was replaced with the user's consent, in
        // this pass or during an earlier check.
        return m_replaced.isEmpty() ? Outcome::Stored : Outcome::Replaced;
    }
}

// Returns the first database error; kind is left naming the kind of row being inserted when the
// insert failed.
std::optional<DbError> RequestStorage::write(QString* kind)
{
    // The keys are checked again inside the transaction that stores them, each under
    // a lock named after it: a workstation storing the same request waits here until
    // the other has committed, and then finds its row.
    QStringList keys;
    for (const Row& row : std::as_const(m_rows))
        if (row.kind == RecordKind::General)
            keys << row.values[at().gKey].toString();
    keys.sort(); // one order for every workstation
    // When the dialect gives no lock statement, no named lock is taken and only the count is
    // checked again.
    const QString lock = m_db.dialect().transactionLock();
    // Taking the locks in one sorted order keeps two workstations from each holding a key the
    // other is waiting for.
    for (const QString& key : std::as_const(keys)) {
        // Text compares without case in the tables, so the lock name does too.
        if (!lock.isEmpty())
            if (auto error = m_db.exec(lock, {generalTable + QLatin1Char('|') + key.toUpper()}))
                return error;
        int found = 0;
        if (auto error = countStored(key, &found))
            return error;
        // A key stored since the check, and not agreed for replacement, aborts the transaction;
        // m_storedMeanwhile tells finish which key to ask about.
        if (found > 0 && !m_replaced.contains(key)) {
            m_storedMeanwhile = key;
            return DbError{QString(), QStringLiteral("l'indagine ") + key +
                                          QStringLiteral(" è stata registrata nel frattempo da un'altra "
                                                         "postazione")};
        }
    }
    // The replaced requests' rows are deleted in the same transaction, before the new rows are
    // inserted.
    for (const QString& key : std::as_const(m_replaced))
        if (auto error = RequestDeletion::deleteRows(m_db, key))
            return error;
    QVariantList values;
    for (const Row& row : std::as_const(m_rows)) {
        *kind = kindCode(row.kind);
        const Layout& layout = layoutOf(row.kind);
        Statement& insert = insertOf(row.kind);
        values.clear();
        values.reserve(layout.stored.size());
        // Values follow the layout's sorted positions, which match the insert's column order.
        for (int c : layout.stored)
            values << row.values[c];
        if (!insert.exec(values))
            return insert.error();
    }
    return std::nullopt;
}

// B_SOGGETTI starts as the requested subjects: the columns it shares with A_SOGGETTI,
// with the birth date as a date and the states defaulting to Italy. The values are
// those of the file's subject rows just written, as they were stored.
std::optional<DbError> RequestStorage::copySubjects()
{
    // Prepared on first use like the inserts, and dropped with them on a server.
    Statements& s = statements();
    if (!s.clearAnswerSubjects)
        s.clearAnswerSubjects = m_db.prepare(QStringLiteral("DELETE FROM B_SOGGETTI WHERE CODICE_UNIVOCO=?"));
    // Clears the answer subjects of m_key first, so a replaced request does not keep its old ones.
    if (!s.clearAnswerSubjects->exec({m_key}))
        return s.clearAnswerSubjects->error();
    const SubjectCopy& copy = subjectCopy();
    if (!s.answerSubjects)
        s.answerSubjects = m_db.prepareInsert(answerSubjectTable, copy.columns);
    Statement& insert = *s.answerSubjects;
    // The last entry of the copy is the birth date.
    const int birth = int(copy.columns.size()) - 1;
    QVariantList values;
    for (const Row& row : std::as_const(m_rows)) {
        // Only subject rows of m_key are copied, and their values are read exactly as they were
        // written to A_SOGGETTI.
        if (row.kind != RecordKind::Subject || row.values[at().sKey].toString() != m_key)
            continue;
        values.clear();
        values.reserve(birth + 1);
        for (int c = 0; c < birth; ++c)
            values << row.values[copy.from[c]];
        const QVariant& received = row.values[copy.from[birth]];
        QVariant date;
        if (!received.isNull() && !received.toString().isEmpty()) {
            const QString text = received.toString();
            // A received "25121980" becomes "25/12/1980" for conv::toDate; an empty or invalid
            // date is stored as null.
            const QDateTime day = conv::toDate(text.left(2) + QLatin1Char('/') + text.mid(2, 2) +
                                               QLatin1Char('/') + text.mid(4));
            if (day.isValid())
                date = day;
        }
        values << date;
        // A null or empty value counts as empty for the ITA defaults.
        const auto empty = [&](int c) { return values[c].isNull() || values[c].toString().isEmpty(); };
        if (empty(copy.birthState))
            values[copy.birthState] = QStringLiteral("ITA");
        if (empty(copy.residenceState))
            values[copy.residenceState] = QStringLiteral("ITA");
        // The seat's state defaults to ITA only when the seat has a town.
        if (!empty(copy.seatTown) && empty(copy.seatState))
            values[copy.seatState] = QStringLiteral("ITA");
        if (!insert.exec(values))
            return insert.error();
    }
    return std::nullopt;
}

} // namespace vespo
