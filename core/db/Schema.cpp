/*
 * Declares every table of the program once, in stored order, with the schema stage each table and
 * column arrived in, and answers lookups on that declaration. build assembles the list through
 * small column makers and runs once, on the first call to Schema::tables, which every other lookup
 * goes through. Table and Column then derive what a database of an earlier stage holds:
 * columnsUpTo keeps the columns that existed by then, and asOf turns a later-widened memo back
 * into its old text width. Name lookups compare without case and return pointers into the static
 * list, which lasts for the life of the program.
 */
#include "Schema.h"

#include <stdexcept>

namespace vespo {

namespace {

// Width of a text column when none is given, and the old width of each widened memo.
constexpr int defaultWidth = 255;

// Only text columns get a width; the other makers leave it 0, as Column keeps a width for text
// only.
Column text(const char* name, int width = defaultWidth, SchemaStage since = SchemaStage::Base)
{
    return {QString::fromLatin1(name), ColumnType::Text, width, since};
}

Column memo(const char* name, SchemaStage since = SchemaStage::Base)
{
    return {QString::fromLatin1(name), ColumnType::Memo, 0, since};
}

// Text of the first release's width until the stage that made it a memo.
Column widenedMemo(const char* name, SchemaStage widened)
{
    // widened marks the stage from which the column is a memo; before that stage asOf reports it
    // as text of oldWidth.
    Column c = memo(name);
    c.widened = widened;
    c.oldWidth = defaultWidth;
    return c;
}

Column dbl(const char* name, SchemaStage since = SchemaStage::Base)
{
    return {QString::fromLatin1(name), ColumnType::Double, 0, since};
}

Column date(const char* name)
{
    return {QString::fromLatin1(name), ColumnType::DateTime, 0, SchemaStage::Base};
}

// integer takes no since parameter, so an integer column of a later stage is built as a Column
// literal instead, as NUMR in BASE_CSR is.
Column integer(const char* name)
{
    return {QString::fromLatin1(name), ColumnType::Integer, 0, SchemaStage::Base};
}

QList<Column> texts(std::initializer_list<const char*> names)
{
    QList<Column> columns;
    for (const char* name : names)
        columns << text(name);
    return columns;
}

} // namespace

// The request lists filter on the answer date and the receipt outcome and sort on
// the summary or the sortable answer date: these let them read in order.
QList<QStringList> Schema::listIndexes()
{
    return {{QStringLiteral("DATA_RISPOSTA"), QStringLiteral("INDAGINE_SINTESI")},
            {QStringLiteral("DIA_ESITO"), QStringLiteral("DTRIS")},
            {QStringLiteral("DTRIS")}};
}

namespace {

QList<Table> build()
{
    using S = SchemaStage;
    // Every request and answer table gets a non-unique index on CODICE_UNIVOCO.
    const QStringList byRequest{QStringLiteral("CODICE_UNIVOCO")};
    QList<Table> tables;

    // Table is filled as name, columns, since and indexes; columns are appended afterwards, in the
    // stored order.
    Table general{QStringLiteral("A_DATIGENERALI"), {}, S::Base, {byRequest}};
    general.columns << texts({"CODICE_UNIVOCO", "CF_OPERATORE_FINANZIARIO", "ENTE", "TRANSAZIONE",
                              "CODICE_ORGANO_PROCEDENTE", "PROTOCOLLO_RICHIESTA", "DATA_RICHIESTA",
                              "CODICE_STRUTTURA_RICHIEDENTE", "DES_STRUTTURA_RICHIEDENTE",
                              "CF_STRUTTURA_RICHIEDENTE", "PROTOCOLLO_AUTORIZZAZIONE", "DATA_AUTORIZZAZIONE",
                              "CODICE_STRUTTURA_AUTORIZZANTE", "DES_STRUTTURA_AUTORIZZANTE", "DATA_INIZIO",
                              "DATA_FINE", "TIPO_RICHIESTA", "CF_STRUTT_ACCENTRATA"})
                    << text("INDAGINE_SINTESI", 50) << date("INDAGINE_DATARIC")
                    << texts({"INDAGINE_PEC", "INDAGINE_RESPONSABILE", "DATA_RISPOSTA", "ESISTONO_RAPPORTI",
                              "ESISTONO_OEXTRA", "NUMERO_PROGRESSIVO", "NUMERO_TOTALE", "XML_CREATO"})
                    << text("DIA_DATA", 50, S::Store) << text("DIA_ESITO", 150, S::Store)
                    << text("DIA_RICEVUTA", 150, S::Store) << text("DIA_INDIRIZZO", 150, S::Store)
                    << text("DIA_IDMSG", 150, S::Store) << text("DIA_OGGETTO", 150, S::Store)
                    << text("DIA_ANOMALIA", 250, S::Fxd) << text("DTRIS", 8, S::Fxd)
                    << text("TERMINE_RISPOSTA", 250, S::Ar4) << memo("MOTIVAZIONI", S::Ar4)
                    << memo("ANNOTAZIONI", S::Ar4);
    // These indexes reach a database only when it is built at the current stage, since
    // SchemaBuilder creates indexes only then.
    general.indexes << Schema::listIndexes();
    tables << general;

    const auto address = texts({"RVIA", "RCOMUNE", "RPROVINCIA", "RCAP", "RSTATO", "SVIA", "SCOMUNE",
                                "SPROVINCIA", "SCAP", "SSTATO"});

    Table subjects{QStringLiteral("A_SOGGETTI"), {}, S::Base, {byRequest}};
    subjects.columns << texts({"CODICE_UNIVOCO", "TIPO", "CF", "PIVA", "NOME", "COGNOME", "DENOMINAZIONEPNF",
                               "DATA_NASCITA", "COMUNE_NASCITA", "STATO_NASCITA"})
                     << address;
    tables << subjects;

    Table transactions{QStringLiteral("A_OPERAZIONI"), {}, S::Base, {byRequest}};
    transactions.columns << texts({"CODICE_UNIVOCO", "CODICE_INDAGINE", "DATA_REGISTRAZIONE", "DATA_VALUTA",
                                   "DIVISA", "SEGNO"})
                         << dbl("IMPORTO") << text("CODICE_EXTRACONTO")
                         << widenedMemo("DESCRIZIONE_OPERAZIONE", S::Ar4);
    tables << transactions;

    Table answerSubjects{QStringLiteral("B_SOGGETTI"), {}, S::Base, {byRequest}};
    answerSubjects.columns << texts({"CODICE_UNIVOCO", "TIPO", "CF", "PIVA", "NOME", "COGNOME",
                                     "DENOMINAZIONEPNF"})
                           << date("DATA_NASCITA") << texts({"COMUNE_NASCITA", "STATO_NASCITA"}) << address
                           << texts({"CAB_SPORTELLO", "RAMO_ATTIVITA", "SETTORE_ATTIVITA"});
    tables << answerSubjects;

    Table accounts{QStringLiteral("B_RAPPORTI"), {}, S::Base, {byRequest}};
    accounts.columns << texts({"CODICE_UNIVOCO", "CF", "PIVA", "NUMERO_RAPPORTO", "TIPO_RAPPORTO", "DIVISA"})
                     << date("DATA_ACCENSIONE") << date("DATA_ESTINZIONE") << date("DATA_VARIAZIONE")
                     << texts({"DES_VARIAZIONE", "CAB_SPORTELLO"}) << date("SI_DATA_CONTABILE")
                     << text("SI_DIVISA") << dbl("SI_IMPORTO") << text("SI_SEGNO")
                     << date("SF_DATA_CONTABILE") << text("SF_DIVISA") << dbl("SF_IMPORTO")
                     << text("SF_SEGNO") << text("RAP_SEGNO", 1, S::Ar4) << dbl("RAP_IMPORTO", S::Ar4)
                     << text("RAP_DES", 250, S::Ar4);
    tables << accounts;

    // Builds the two movement tables, which differ only in NUMERO_RAPPORTO: with it, the number
    // column follows it; without it, the number column follows PIVA.
    const auto movement = [&](const char* name, const char* prog, bool withAccount) {
        Table t{QString::fromLatin1(name), {}, S::Base, {byRequest}};
        t.columns << texts({"CODICE_UNIVOCO", "CF", "PIVA"});
        if (withAccount)
            t.columns << text("NUMERO_RAPPORTO");
        t.columns << integer(prog) << texts({"CODICE_EXTRACONTO", "CODICE_INDAGINE"})
                  << date("DATA_REGISTRAZIONE") << date("DATA_VALUTA") << texts({"DESCRIZIONE", "SEGNO"})
                  << dbl("IMPORTO")
                  << texts({"DIVISA", "CF_ESECUTORE", "NOME_ESECUTORE", "COGNOME_ESECUTORE"});
        return t;
    };
    tables << movement("B_OPERAZIONI", "PROG_OPE", true);

    Table links{QStringLiteral("B_COLLEGAMENTI"), {}, S::Base, {byRequest}};
    links.columns << texts({"CODICE_UNIVOCO", "CF", "PIVA", "NUMERO_RAPPORTO"}) << integer("PROG_COL")
                  << text("TIPO_COLLEGAMENTO") << date("DATA_INIZIO") << date("DATA_FINE")
                  << texts({"TIPOPF", "CF_SC", "PIVA_SC", "NOME", "COGNOME", "DENOMINAZIONEPNF", "SVIA",
                            "SCOMUNE", "SPROVINCIA", "SCAP", "SSTATO"});
    tables << links;

    tables << movement("B_OEXTRA", "PROG_OPX", false);

    // The settings table arrived with Store, and so did each of its columns; its only index spans
    // TIPO and COD.
    Table settings{
        QStringLiteral("TAB_EXTRA"), {}, S::Store, {{QStringLiteral("TIPO"), QStringLiteral("COD")}}};
    settings.columns << text("TIPO", 3, S::Store) << text("COD", 16, S::Store) << text("DES", 150, S::Store);
    tables << settings;

    // The same names as codeTables, each with only COD and DES and no index.
    for (const char* name : {"T_INDAGINI", "T_OPE", "T_TRAP", "T_TCOL", "T_RAMO", "T_STATO", "T_DIVISE"}) {
        Table code{QString::fromLatin1(name), texts({"COD", "DES"}), S::Base, {}};
        tables << code;
    }
    tables << Table{QStringLiteral("T_COMUNI"), texts({"COMUNE", "CAP", "PRO"}), S::Base, {}};

    // The work table and each of its columns arrived with Ar4, so a database of an earlier stage
    // lacks it entirely.
    Table work{QStringLiteral("BASE_CSR"), {}, S::Ar4, {}};
    work.columns << text("CFENTE", 50, S::Ar4) << text("CSR", 50, S::Ar4) << text("CSRD", 150, S::Ar4)
                 << Column{QStringLiteral("NUMR"), ColumnType::Integer, 0, S::Ar4}
                 << text("NOMEF", 150, S::Ar4) << text("TPC", 50, S::Ar4) << text("TREC", 50, S::Ar4)
                 << text("CUNI", 50, S::Ar4);
    tables << work;
    return tables;
}

} // namespace

// The pointer refers into columns and stays valid while the Table does; names match without case.
const Column* Table::column(const QString& columnName) const
{
    for (const Column& c : columns)
        if (c.name.compare(columnName, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

QStringList Table::columnNames() const
{
    QStringList names;
    for (const Column& c : columns)
        names << c.name;
    return names;
}

// Matches without case, like column; the index counts from 0 in stored order.
int Table::columnIndex(const QString& columnName) const
{
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(columnName, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// A column never widened keeps widened at Base, so no stage is below it and it comes back
// unchanged; DESCRIZIONE_OPERAZIONE asked for as of Fxd comes back as Text of width 255, and as of
// Ar4 as Memo.
Column Column::asOf(SchemaStage stage) const
{
    Column c = *this;
    if (stage < widened) {
        c.type = ColumnType::Text;
        c.width = oldWidth;
    }
    return c;
}

// Relies on SchemaStage being declared oldest first: asked for Store, it keeps the Base and Store
// columns and drops those of Fxd and Ar4.
QList<Column> Table::columnsUpTo(SchemaStage stage) const
{
    QList<Column> result;
    for (const Column& c : columns)
        if (c.since <= stage)
            result << c.asOf(stage);
    return result;
}

const QList<Table>& Schema::tables()
{
    // Built on first use; the initialisation of a local static runs once, even when threads call
    // this together.
    static const QList<Table> all = build();
    return all;
}

const Table* Schema::find(const QString& name)
{
    for (const Table& t : tables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// Unlike find, a name the schema lacks is an error here: it throws std::out_of_range.
const Table& Schema::table(const QString& name)
{
    if (const Table* t = find(name))
        return *t;
    throw std::out_of_range("unknown table " + name.toStdString());
}

QStringList Schema::requestTables()
{
    return {QStringLiteral("A_DATIGENERALI"), QStringLiteral("A_SOGGETTI"), QStringLiteral("A_OPERAZIONI"),
            QStringLiteral("B_SOGGETTI"),     QStringLiteral("B_RAPPORTI"), QStringLiteral("B_OPERAZIONI"),
            QStringLiteral("B_COLLEGAMENTI"), QStringLiteral("B_OEXTRA")};
}

QStringList Schema::codeTables()
{
    return {QStringLiteral("T_INDAGINI"), QStringLiteral("T_OPE"),  QStringLiteral("T_TRAP"),
            QStringLiteral("T_TCOL"),     QStringLiteral("T_RAMO"), QStringLiteral("T_STATO"),
            QStringLiteral("T_DIVISE")};
}

} // namespace vespo
