/*
 * Streams one response document to the device through a QXmlStreamWriter, reading the database as
 * it goes. writeDocument runs startDocument, writeHeader, writeInvestigation and endDocument in
 * that order; files that carry several requests call those pieces themselves. Each investigation
 * echoes the request from its row, A_SOGGETTI and A_OPERAZIONI, then answers it briefly or from
 * the B_ tables, subject by subject and account by account. Every text element passes through
 * leaf, which drops blanks and sets aside text XML cannot hold. A read or write failure returns an
 * Italian message at once and leaves the elements opened so far unclosed.
 */
#include "ResponseWriter.h"

#include <QIODevice>

#include "ResponseValues.h"
#include "SettingsStore.h"
#include "TableCursor.h"

namespace vespo {

namespace {

using V = ResponseValues;

// Characters an XML 1.0 document cannot hold, not even escaped.
bool writable(const QString& text)
{
    // Checks each UTF-16 unit against the XML 1.0 character rule. Controls below 0x20 other than
    // tab, line feed and carriage return fail, as do U+FFFE and U+FFFF. A surrogate passes only as
    // a high unit directly followed by a low one, and that pair is then skipped as one character.
    // Example: "a\x01" fails at index 1.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
            return false;
        if (c == 0xFFFE || c == 0xFFFF)
            return false;
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                return false;
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return false;
        }
    }
    return true;
}

// Each ? is bound by position from the list given to exec. bySubject therefore needs code, CF and
// PIVA in that order, and the links query appends the account number as a fourth value.
const QString byRequest = QStringLiteral(" WHERE CODICE_UNIVOCO=?");
const QString bySubject = QStringLiteral(" WHERE CODICE_UNIVOCO=? AND CF=? AND PIVA=?");
// The columns a transaction's element reads, by position: the many rows carry nothing else.
enum MovementColumn
{
    // Each enumerator is the index of its column in movementColumns below. The two lists must keep
    // the same order, because writeMovement reads by position only.
    Kind,
    BookingDate,
    Currency,
    ValueDate,
    Sign,
    Amount,
    Description,
    ExecutorCf,
    ExecutorName,
    ExecutorSurname
};
// Shared by the B_OPERAZIONI and B_OEXTRA queries, so both cursors yield rows that writeMovement
// can read by MovementColumn index.
const QString movementColumns =
    QStringLiteral("CODICE_INDAGINE, DATA_REGISTRAZIONE, DIVISA, DATA_VALUTA, SEGNO, "
                   "IMPORTO, DESCRIZIONE, CF_ESECUTORE, NOME_ESECUTORE, COGNOME_ESECUTORE");

} // namespace

// m_xml writes to the same device that startDocument writes the XML declaration to, so the
// declaration must go out before any element.
ResponseWriter::ResponseWriter(const Database& db, QIODevice& out, Settings settings)
    : m_db(db), m_out(out), m_xml(&out), m_settings(std::move(settings))
{
}

ResponseWriter::~ResponseWriter() = default;

// A stored value made only of blanks also falls back to defaultReferenceVersion, because it is
// trimmed before the test.
QString ResponseWriter::referenceVersion(const SettingsStore& store)
{
    const QString stored = store.read(QStringLiteral("XML"), QStringLiteral("VERSIONE")).trimmed();
    return stored.isEmpty() ? defaultReferenceVersion() : stored;
}

// TIPO_RICHIESTA is trimmed and read as an integer, so " 04" counts as type 4. Text that is no
// number gives false because ok stays false.
bool ResponseWriter::asksForDocuments(const StoredRow& request)
{
    bool ok = false;
    return request.text(QStringLiteral("TIPO_RICHIESTA")).trimmed().toInt(&ok) == 4 && ok;
}

// Both date helpers pass the year of Settings::today, so two-digit years are placed relative to
// the response date.
QString ResponseWriter::date(const QString& stored) const
{
    return V::date(stored, m_settings.today.year());
}

QString ResponseWriter::dateOrZeros(const QString& stored) const
{
    return V::dateOrZeros(stored, m_settings.today.year());
}

// Whitespace-only text counts as blank. Text with a character that writable rejects is kept out of
// the document and recorded with its element name in m_failures for the caller. Writing then goes
// on with the next element.
void ResponseWriter::leaf(const QString& name, const QString& text)
{
    if (V::blank(text)) {
        if (m_settings.blanksAsEmpty)
            m_xml.writeTextElement(name, QString());
        return;
    }
    if (!writable(text)) {
        m_failures.append({name, text});
        return;
    }
    m_xml.writeTextElement(name, text);
}

// Called both after a failed exec and after each reading loop, because next() returning false does
// not by itself tell the end of the rows from a read failure.
std::optional<QString> ResponseWriter::readError(const TableCursor& cursor) const
{
    if (!cursor.error())
        return std::nullopt;
    return QStringLiteral("lettura di ") + cursor.table() + QStringLiteral(" non riuscita: ") +
           cursor.error()->describe();
}

std::optional<QString> ResponseWriter::writeDocument(const StoredRow& request, Form form)
{
    // On an investigation error endDocument is never reached, so TRANSAZIONE and any inner
    // elements stay open.
    startDocument();
    writeHeader(request);
    if (auto error = writeInvestigation(request, form))
        return error;
    if (!endDocument())
        return QStringLiteral("scrittura del file non riuscita: ") + m_out.errorString();
    return std::nullopt;
}

void ResponseWriter::startDocument()
{
    // The declaration carries no encoding: the document is UTF-8.
    m_out.write("<?xml version=\"1.0\"?>\n");
    // TRANSAZIONE stays open until endDocument, whose writeEndDocument closes it together with any
    // element still open.
    open(QStringLiteral("TRANSAZIONE"));
}

void ResponseWriter::writeHeader(const StoredRow& request, int investigations)
{
    leaf(QStringLiteral("ENTE"), request.text(QStringLiteral("ENTE")));
    // DATA_RISPOSTA is always today's date as ddMMyyyy. TOTALE_INDAGINI is the caller's count, 1
    // when called from writeDocument.
    leaf(QStringLiteral("DATA_RISPOSTA"), m_settings.today.toString(QStringLiteral("ddMMyyyy")));
    leaf(QStringLiteral("NUMERO_PROGRESSIVO_RISPOSTA"), request.text(QStringLiteral("NUMERO_PROGRESSIVO")));
    leaf(QStringLiteral("NUMERO_TOTALE_RISPOSTA"), request.text(QStringLiteral("NUMERO_TOTALE")));
    leaf(QStringLiteral("TOTALE_INDAGINI"), QString::number(investigations));
    leaf(QStringLiteral("VERSIONE_RIFERIMENTO"), m_settings.referenceVersion);
}

bool ResponseWriter::endDocument()
{
    m_xml.writeEndDocument();
    // hasError also reflects device write failures from earlier in the document, not only from the
    // closing tags.
    return !m_xml.hasError();
}

// progressive numbers the investigation inside the file. Short writes the brief answer from the
// request row alone; any other form queries the B_ tables. Write errors are checked once, after
// the whole investigation is closed.
std::optional<QString> ResponseWriter::writeInvestigation(const StoredRow& request, Form form,
                                                          int progressive)
{
    open(QStringLiteral("INDAGINE"));
    leaf(QStringLiteral("PROGRESSIVO_INDAGINE"), QString::number(progressive));
    if (auto error = writeRequestEcho(request))
        return error;
    open(QStringLiteral("RISPOSTA"));
    if (form == Form::Short) {
        writeShortAnswer(request);
    } else if (auto error = writePositiveAnswer(request)) {
        return error;
    }
    close(); // RISPOSTA
    close(); // INDAGINE
    if (m_xml.hasError())
        return QStringLiteral("scrittura del file non riuscita: ") + m_out.errorString();
    return std::nullopt;
}

std::optional<QString> ResponseWriter::writeRequestEcho(const StoredRow& r)
{
    // Both periods are computed before anything is opened, so an invalid period returns without a
    // half-written RICHIESTA. The message quotes the stored text of whichever column failed.
    const auto start =
        V::period(r.text(QStringLiteral("DATA_INIZIO")), QLatin1Char('I'), m_settings.correctedDates);
    const auto end =
        V::period(r.text(QStringLiteral("DATA_FINE")), QLatin1Char('F'), m_settings.correctedDates);
    if (!start || !end)
        return QStringLiteral("periodo dell'indagine non valido: ") +
               r.text(start ? QStringLiteral("DATA_FINE") : QStringLiteral("DATA_INIZIO"));
    // The full CODICE_UNIVOCO keys every query below; only the echoed element is cut by
    // requestCode.
    const QString code = r.text(QStringLiteral("CODICE_UNIVOCO"));

    open(QStringLiteral("RICHIESTA"));
    open(QStringLiteral("DATI_GENERALI_RICHIESTA"));
    leaf(QStringLiteral("CODICE_UNIVOCO_RICHIESTA"), V::requestCode(code));
    leaf(QStringLiteral("CODICE_ORGANO_PROCEDENTE"), r.text(QStringLiteral("CODICE_ORGANO_PROCEDENTE")));
    leaf(QStringLiteral("PROTOCOLLO_RICHIESTA"), r.text(QStringLiteral("PROTOCOLLO_RICHIESTA")));
    // DATA_RICHIESTA falls back to zeros, while DATA_AUTORIZZAZIONE below uses date alone, so a
    // blank authorisation date leaves its element out.
    leaf(QStringLiteral("DATA_RICHIESTA"), dateOrZeros(r.text(QStringLiteral("DATA_RICHIESTA"))));
    leaf(QStringLiteral("CODICE_STRUTTURA_RICHIEDENTE"),
         r.text(QStringLiteral("CODICE_STRUTTURA_RICHIEDENTE")));
    leaf(QStringLiteral("DESCRIZIONE_STRUTTURA_RICHIEDENTE"),
         r.text(QStringLiteral("DES_STRUTTURA_RICHIEDENTE")));
    leaf(QStringLiteral("CODICE_FISCALE_STRUTTURA_RICHIEDENTE"),
         r.text(QStringLiteral("CF_STRUTTURA_RICHIEDENTE")));
    leaf(QStringLiteral("PROTOCOLLO_AUTORIZZAZIONE"), r.text(QStringLiteral("PROTOCOLLO_AUTORIZZAZIONE")));
    leaf(QStringLiteral("DATA_AUTORIZZAZIONE"), date(r.text(QStringLiteral("DATA_AUTORIZZAZIONE"))));
    leaf(QStringLiteral("CODICE_STRUTTURA_AUTORIZZANTE"),
         r.text(QStringLiteral("CODICE_STRUTTURA_AUTORIZZANTE")));
    leaf(QStringLiteral("DESCRIZIONE_STRUTTURA_AUTORIZZANTE"),
         r.text(QStringLiteral("DES_STRUTTURA_AUTORIZZANTE")));
    leaf(QStringLiteral("DATA_INIZIO_INDAGINE"), *start);
    leaf(QStringLiteral("DATA_FINE_INDAGINE"), *end);
    leaf(QStringLiteral("TIPO_RICHIESTA"), r.text(QStringLiteral("TIPO_RICHIESTA")));
    leaf(QStringLiteral("CODICE_FISCALE_STRUTTURA_ACCENTRATA"),
         r.text(QStringLiteral("CF_STRUTT_ACCENTRATA")));
    leaf(QStringLiteral("CODICE_FISCALE_OPERATORE_FINANZIARIO"),
         r.text(QStringLiteral("CF_OPERATORE_FINANZIARIO")));
    // deadline gets the raw value, so Null and zero-length both become "0".
    leaf(QStringLiteral("TERMINE_RISPOSTA"), V::deadline(r.value(QStringLiteral("TERMINE_RISPOSTA"))));
    leaf(QStringLiteral("MOTIVAZIONE_APPROFONDIMENTI"), r.text(QStringLiteral("MOTIVAZIONI")));
    close();

    // The echo writes subjects straight from the cursor. writeSubject is instantiated for
    // TableCursor here and for StoredRow in the answer.
    TableCursor subjects(m_db, QStringLiteral("A_SOGGETTI"),
                         QStringLiteral("SELECT * FROM A_SOGGETTI") + byRequest);
    if (!subjects.exec({code}))
        return readError(subjects);
    while (subjects.next()) {
        open(QStringLiteral("SOGGETTO_INPUT"));
        writeSubject(subjects, false);
        close();
    }
    if (auto error = readError(subjects))
        return error;

    TableCursor operations(m_db, QStringLiteral("A_OPERAZIONI"),
                           QStringLiteral("SELECT * FROM A_OPERAZIONI") + byRequest);
    if (!operations.exec({code}))
        return readError(operations);
    // ELENCO_OPERAZIONI_INPUT is opened on the first row and closed only if a row was seen, so a
    // request without operations carries no list element.
    bool any = false;
    while (operations.next()) {
        if (!any)
            open(QStringLiteral("ELENCO_OPERAZIONI_INPUT"));
        any = true;
        // A blank currency is the euro and a blank amount zero: the generator stores both.
        QString currency = operations.text(QStringLiteral("DIVISA"));
        if (V::blank(currency))
            currency = QStringLiteral("EUR");
        // The amount is tested through text, so a Null counts as blank too. Such an amount becomes
        // 0.0 and is written "0,00".
        QVariant amount = operations.value(QStringLiteral("IMPORTO"));
        if (V::blank(V::text(amount)))
            amount = 0.0;
        open(QStringLiteral("OPERAZIONE_INPUT"));
        leaf(QStringLiteral("CODICE_INDAGINE"), operations.text(QStringLiteral("CODICE_INDAGINE")));
        leaf(QStringLiteral("DATA_REGISTRAZIONE"),
             dateOrZeros(operations.text(QStringLiteral("DATA_REGISTRAZIONE"))));
        leaf(QStringLiteral("DIVISA"), currency);
        leaf(QStringLiteral("DATA_VALUTA"), dateOrZeros(operations.text(QStringLiteral("DATA_VALUTA"))));
        leaf(QStringLiteral("SEGNO"), V::sign(operations.text(QStringLiteral("SEGNO"))));
        leaf(QStringLiteral("IMPORTO"), V::amount(amount));
        leaf(QStringLiteral("CODICE_EXTRACONTO"), operations.text(QStringLiteral("CODICE_EXTRACONTO")));
        leaf(QStringLiteral("DESCRIZIONE_OPERAZIONE"),
             operations.text(QStringLiteral("DESCRIZIONE_OPERAZIONE")));
        close();
    }
    if (auto error = readError(operations))
        return error;
    if (any)
        close();
    close(); // RICHIESTA
    return std::nullopt;
}

// answered adds the answer's extras: filled post codes, and the three activity elements written
// after ANAGRAFICA as its siblings. PIVA and the country defaults apply in both cases.
template <typename Row> void ResponseWriter::writeSubject(const Row& s, bool answered)
{
    // The answer fills blank post codes; the echo repeats the request as received.
    const auto cap = [&](const QString& column) {
        return answered ? V::postCode(s.value(column)) : s.text(column);
    };
    open(QStringLiteral("ANAGRAFICA"));
    leaf(QStringLiteral("TIPO"), s.text(QStringLiteral("TIPO")));
    leaf(QStringLiteral("CF"), s.text(QStringLiteral("CF")));
    leaf(QStringLiteral("PIVA"), V::vatNumber(s.value(QStringLiteral("PIVA"))));
    open(QStringLiteral("DATI_ANAGRAFICI_SOGGETTO"));
    leaf(QStringLiteral("NOME"), s.text(QStringLiteral("NOME")));
    leaf(QStringLiteral("COGNOME"), s.text(QStringLiteral("COGNOME")));
    leaf(QStringLiteral("DENOMINAZIONE_PNF"), s.text(QStringLiteral("DENOMINAZIONEPNF")));
    leaf(QStringLiteral("DATA_NASCITA"), dateOrZeros(s.text(QStringLiteral("DATA_NASCITA"))));
    leaf(QStringLiteral("COMUNE_NASCITA"), s.text(QStringLiteral("COMUNE_NASCITA")));
    leaf(QStringLiteral("STATO_NASCITA"), V::country(s.text(QStringLiteral("STATO_NASCITA"))));
    open(QStringLiteral("RESIDENZA_ANAGRAFICA"));
    open(QStringLiteral("INDIRIZZO"));
    leaf(QStringLiteral("VIA"), s.text(QStringLiteral("RVIA")));
    leaf(QStringLiteral("COMUNE"), s.text(QStringLiteral("RCOMUNE")));
    leaf(QStringLiteral("PROVINCIA"), s.text(QStringLiteral("RPROVINCIA")));
    leaf(QStringLiteral("CAP"), cap(QStringLiteral("RCAP")));
    leaf(QStringLiteral("STATO"), V::country(s.text(QStringLiteral("RSTATO"))));
    close();
    close();
    open(QStringLiteral("SEDE_ATTIVITA"));
    // INDIRIZZO is opened whether or not its fields follow, so a skipped address still leaves an
    // empty INDIRIZZO element.
    open(QStringLiteral("INDIRIZZO"));
    // A street of blanks still counts: only a missing one leaves the address empty.
    if (!s.text(QStringLiteral("SVIA")).isEmpty() || m_settings.blanksAsEmpty) {
        leaf(QStringLiteral("VIA"), s.text(QStringLiteral("SVIA")));
        leaf(QStringLiteral("COMUNE"), s.text(QStringLiteral("SCOMUNE")));
        leaf(QStringLiteral("PROVINCIA"), s.text(QStringLiteral("SPROVINCIA")));
        leaf(QStringLiteral("CAP"), cap(QStringLiteral("SCAP")));
        leaf(QStringLiteral("STATO"), V::country(s.text(QStringLiteral("SSTATO"))));
    }
    close();
    close();
    close(); // DATI_ANAGRAFICI_SOGGETTO
    close(); // ANAGRAFICA
    if (answered) {
        leaf(QStringLiteral("RAMO_ATTIVITA"), V::branch(s.text(QStringLiteral("RAMO_ATTIVITA"))));
        leaf(QStringLiteral("SETTORE_ATTIVITA"), s.text(QStringLiteral("SETTORE_ATTIVITA")));
        leaf(QStringLiteral("CAB_SPORTELLO"), V::bankBranch(s.text(QStringLiteral("CAB_SPORTELLO"))));
    }
}

void ResponseWriter::writeShortAnswer(const StoredRow& request)
{
    // ESISTENZA_RAPPORTI is "1" only when the request type is 4; this form never declares
    // off-account operations.
    leaf(QStringLiteral("ESISTENZA_RAPPORTI"),
         asksForDocuments(request) ? QStringLiteral("1") : QStringLiteral("0"));
    leaf(QStringLiteral("ESISTENZA_OPERAZIONI_EXTRACONTO"), QStringLiteral("0"));
    leaf(QStringLiteral("ANNOTAZIONI"), request.text(QStringLiteral("ANNOTAZIONI")));
}

std::optional<QString> ResponseWriter::writePositiveAnswer(const StoredRow& request)
{
    const QString code = request.text(QStringLiteral("CODICE_UNIVOCO"));
    // Subjects and their accounts are few and read first; transactions, links and
    // off-account transactions are many and are written as they are read.
    TableCursor subjectRows(m_db, QStringLiteral("B_SOGGETTI"),
                            QStringLiteral("SELECT * FROM B_SOGGETTI") + byRequest);
    if (!subjectRows.exec({code}))
        return readError(subjectRows);
    QList<StoredRow> subjects;
    while (subjectRows.next())
        subjects << StoredRow(subjectRows.statement(), subjectRows.table());
    if (auto error = readError(subjectRows))
        return error;

    // These four cursors are prepared once and executed again with new parameters for each subject
    // or account.
    TableCursor accountRows(m_db, QStringLiteral("B_RAPPORTI"),
                            QStringLiteral("SELECT * FROM B_RAPPORTI") + bySubject);
    TableCursor offAccount(m_db, QStringLiteral("B_OEXTRA"),
                           QStringLiteral("SELECT ") + movementColumns + QStringLiteral(" FROM B_OEXTRA") +
                               bySubject);
    TableCursor transactions(
        m_db, QStringLiteral("B_OPERAZIONI"),
        QStringLiteral("SELECT ") + movementColumns +
            QStringLiteral(" FROM B_OPERAZIONI WHERE CODICE_UNIVOCO=? AND NUMERO_RAPPORTO=? "
                           "ORDER BY PROG_OPE"));
    TableCursor links(m_db, QStringLiteral("B_COLLEGAMENTI"),
                      QStringLiteral("SELECT * FROM B_COLLEGAMENTI") + bySubject +
                          QStringLiteral(" AND NUMERO_RAPPORTO=?"));

    for (const StoredRow& subject : std::as_const(subjects)) {
        // The look-ups use the subject's CF and PIVA as stored, not their defaults.
        const QString cf = subject.text(QStringLiteral("CF"));
        const QString piva = subject.text(QStringLiteral("PIVA"));
        open(QStringLiteral("SOGGETTO"));
        writeSubject(subject, true);
        close();

        if (!accountRows.exec({code, cf, piva}))
            return readError(accountRows);
        // Accounts are gathered first because ESISTENZA_RAPPORTI, written before the list, must
        // say whether any exist.
        QList<StoredRow> accounts;
        while (accountRows.next())
            accounts << StoredRow(accountRows.statement(), accountRows.table());
        if (auto error = readError(accountRows))
            return error;
        leaf(QStringLiteral("ESISTENZA_RAPPORTI"),
             accounts.isEmpty() ? QStringLiteral("0") : QStringLiteral("1"));

        if (!offAccount.exec({code, cf, piva}))
            return readError(offAccount);
        // Only one row is read here, enough for the ESISTENZA_OPERAZIONI_EXTRACONTO flag that
        // comes before ELENCO_RAPPORTI. The cursor is executed again below to write its rows from
        // the start.
        const bool hasOffAccount = offAccount.next();
        if (auto error = readError(offAccount))
            return error;
        leaf(QStringLiteral("ESISTENZA_OPERAZIONI_EXTRACONTO"),
             hasOffAccount ? QStringLiteral("1") : QStringLiteral("0"));

        // ELENCO_RAPPORTI and the later ELENCO_OPERAZIONI are written for every subject even when
        // empty. The per-account transaction and link lists, by contrast, appear only when they
        // have rows.
        open(QStringLiteral("ELENCO_RAPPORTI"));
        for (const StoredRow& account : std::as_const(accounts)) {
            const QString number = account.text(QStringLiteral("NUMERO_RAPPORTO"));
            open(QStringLiteral("RAPPORTO"));
            writeAccount(account);
            // Transactions are selected by request code and account number only, in PROG_OPE
            // order. The first next() decides whether ELENCO_OPERAZIONI is opened, and the
            // do-while writes that already-read row before moving on.
            if (!transactions.exec({code, number}))
                return readError(transactions);
            if (transactions.next()) {
                open(QStringLiteral("ELENCO_OPERAZIONI"));
                do
                    writeMovement(transactions, true);
                while (transactions.next());
                close();
            }
            if (auto error = readError(transactions))
                return error;
            // Links also filter on the subject's stored CF and PIVA, so each subject gets only the
            // links recorded under it for that account.
            if (!links.exec({code, cf, piva, number}))
                return readError(links);
            if (links.next()) {
                open(QStringLiteral("ELENCO_COLLEGAMENTI"));
                do
                    writeLink(links);
                while (links.next());
                close();
            }
            if (auto error = readError(links))
                return error;
            close(); // RAPPORTO
        }
        close(); // ELENCO_RAPPORTI

        open(QStringLiteral("ELENCO_OPERAZIONI"));
        if (hasOffAccount) {
            if (!offAccount.exec({code, cf, piva}))
                return readError(offAccount);
            while (offAccount.next())
                writeMovement(offAccount, false);
            if (auto error = readError(offAccount))
                return error;
        }
        close();
    }
    // ANNOTAZIONI is written once, after the elements of every subject.
    leaf(QStringLiteral("ANNOTAZIONI"), request.text(QStringLiteral("ANNOTAZIONI")));
    return std::nullopt;
}

// Writes the account's own data, then an initial and a final balance read from the SI_ and SF_
// column sets. With prefix SF_, for example, IMPORTO comes from SF_IMPORTO.
void ResponseWriter::writeAccount(const StoredRow& a)
{
    open(QStringLiteral("DATI_RAPPORTO"));
    leaf(QStringLiteral("TIPO_RAPPORTO"), a.text(QStringLiteral("TIPO_RAPPORTO")));
    leaf(QStringLiteral("NUMERO_RAPPORTO"), a.text(QStringLiteral("NUMERO_RAPPORTO")));
    leaf(QStringLiteral("DIVISA"), a.text(QStringLiteral("DIVISA")));
    leaf(QStringLiteral("DATA_ACCENSIONE_RAPPORTO"), dateOrZeros(a.text(QStringLiteral("DATA_ACCENSIONE"))));
    leaf(QStringLiteral("DATA_ESTINZIONE_RAPPORTO"), dateOrZeros(a.text(QStringLiteral("DATA_ESTINZIONE"))));
    leaf(QStringLiteral("DATA_VARIAZIONE_RAPPORTO"), dateOrZeros(a.text(QStringLiteral("DATA_VARIAZIONE"))));
    leaf(QStringLiteral("DESCRIZIONE_VARIAZIONE_RAPPORTO"), a.text(QStringLiteral("DES_VARIAZIONE")));
    // A blank CAB becomes "00000" and a blank sign "+", as for subjects and transactions.
    leaf(QStringLiteral("CAB_SPORTELLO"), V::bankBranch(a.text(QStringLiteral("CAB_SPORTELLO"))));
    leaf(QStringLiteral("SEGNO"), V::sign(a.text(QStringLiteral("RAP_SEGNO"))));
    leaf(QStringLiteral("IMPORTO"), V::amount(a.value(QStringLiteral("RAP_IMPORTO"))));
    leaf(QStringLiteral("DESCRIZIONE_RAPPORTO"), a.text(QStringLiteral("RAP_DES")));
    close();
    open(QStringLiteral("ELENCO_SALDI"));
    for (const QString& prefix : {QStringLiteral("SI_"), QStringLiteral("SF_")}) {
        open(prefix == QLatin1String("SI_") ? QStringLiteral("SALDO_INIZIALE")
                                            : QStringLiteral("SALDO_FINALE"));
        open(QStringLiteral("SALDO"));
        leaf(QStringLiteral("DIVISA"), a.text(prefix + QStringLiteral("DIVISA")));
        leaf(QStringLiteral("DATA_CONTABILE"),
             dateOrZeros(a.text(prefix + QStringLiteral("DATA_CONTABILE"))));
        leaf(QStringLiteral("SEGNO"), V::sign(a.text(prefix + QStringLiteral("SEGNO"))));
        leaf(QStringLiteral("IMPORTO"), V::amount(a.value(prefix + QStringLiteral("IMPORTO"))));
        close();
        close();
    }
    close();
}

// CODICE_EXTRACONTO is set from onAccount: "1" for an account's transactions and "0" for B_OEXTRA
// rows. The other columns are read by MovementColumn index, so m must have selected
// movementColumns.
void ResponseWriter::writeMovement(const TableCursor& m, bool onAccount)
{
    open(QStringLiteral("OPERAZIONE"));
    leaf(QStringLiteral("CODICE_EXTRACONTO"), onAccount ? QStringLiteral("1") : QStringLiteral("0"));
    leaf(QStringLiteral("CODICE_INDAGINE"), m.text(Kind));
    leaf(QStringLiteral("DATA_REGISTRAZIONE"), dateOrZeros(m.text(BookingDate)));
    leaf(QStringLiteral("DIVISA"), m.text(Currency));
    // Off the accounts a missing value date (Null or the zero date) is left out.
    const QString valueDate = m.text(ValueDate);
    leaf(QStringLiteral("DATA_VALUTA"), onAccount ? dateOrZeros(valueDate) : date(valueDate));
    leaf(QStringLiteral("SEGNO"), V::sign(m.text(Sign)));
    leaf(QStringLiteral("IMPORTO"), V::amount(m.value(Amount)));
    leaf(QStringLiteral("DESCRIZIONE_OPERAZIONE"), m.text(Description));
    leaf(QStringLiteral("CF_ESECUTORE_OPERAZIONE"), m.text(ExecutorCf));
    leaf(QStringLiteral("NOME_ESECUTORE_OPERAZIONE"), m.text(ExecutorName));
    leaf(QStringLiteral("COGNOME_ESECUTORE_OPERAZIONE"), m.text(ExecutorSurname));
    close();
}

// Unlike writeSubject, this writes the linked subject's address whatever it holds, with no post
// code or country defaults. Only PIVA_SC gets a default, eleven zeros when it is empty.
template <typename Row> void ResponseWriter::writeLink(const Row& l)
{
    open(QStringLiteral("COLLEGAMENTO"));
    leaf(QStringLiteral("TIPO_COLLEGAMENTO"), l.text(QStringLiteral("TIPO_COLLEGAMENTO")));
    leaf(QStringLiteral("DATA_INIZIO_COLLEGAMENTO"), dateOrZeros(l.text(QStringLiteral("DATA_INIZIO"))));
    leaf(QStringLiteral("DATA_FINE_COLLEGAMENTO"), dateOrZeros(l.text(QStringLiteral("DATA_FINE"))));
    open(QStringLiteral("SOGGETTO_COLLEGATO"));
    open(QStringLiteral("ANAGRAFICA_COLLEGAMENTO"));
    leaf(QStringLiteral("TIPO"), l.text(QStringLiteral("TIPOPF")));
    leaf(QStringLiteral("CF"), l.text(QStringLiteral("CF_SC")));
    leaf(QStringLiteral("PIVA"), V::vatNumber(l.value(QStringLiteral("PIVA_SC"))));
    open(QStringLiteral("DATI_ANAGRAFICI_SOGGETTO_COLLEGATO"));
    leaf(QStringLiteral("NOME"), l.text(QStringLiteral("NOME")));
    leaf(QStringLiteral("COGNOME"), l.text(QStringLiteral("COGNOME")));
    leaf(QStringLiteral("DENOMINAZIONE_PNF"), l.text(QStringLiteral("DENOMINAZIONEPNF")));
    open(QStringLiteral("SEDE_ATTIVITA"));
    open(QStringLiteral("INDIRIZZO"));
    leaf(QStringLiteral("VIA"), l.text(QStringLiteral("SVIA")));
    leaf(QStringLiteral("COMUNE"), l.text(QStringLiteral("SCOMUNE")));
    leaf(QStringLiteral("PROVINCIA"), l.text(QStringLiteral("SPROVINCIA")));
    leaf(QStringLiteral("CAP"), l.text(QStringLiteral("SCAP")));
    leaf(QStringLiteral("STATO"), l.text(QStringLiteral("SSTATO")));
    close(); // INDIRIZZO
    close(); // SEDE_ATTIVITA
    close(); // DATI_ANAGRAFICI_SOGGETTO_COLLEGATO
    close(); // ANAGRAFICA_COLLEGAMENTO
    close(); // SOGGETTO_COLLEGATO
    close(); // COLLEGAMENTO
}

} // namespace vespo
