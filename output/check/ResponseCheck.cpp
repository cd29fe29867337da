/*
 * Checks the stored data of one or more requests and collects every problem into a Result instead
 * of stopping at the first. For each code, check() reads the request row from A_DATIGENERALI and
 * warns about received dates there and in A_SOGGETTI and A_OPERAZIONI. For a positive response it
 * then walks B_SOGGETTI into each subject's accounts, their transactions and links, and the
 * subject's off-account transactions. A Run carries per-request state through these calls: the
 * problems, the first database error, the investigation period, and cached code tables. checkEcho
 * sets the period that checkMovement reads, so it must run first.
 */
#include "ResponseCheck.h"

#include "FiscalCodeCheck.h"
#include "ResponseValues.h"
#include "StoredRow.h"
#include "TableCursor.h"
#include "VatNumberCheck.h"

namespace vespo {

namespace {

using V = ResponseValues;
using Severity = ResponseProblem::Severity;
using Kind = ResponseProblem::Kind;

// Eight zeros are the written form of no date. realDate accepts them without setting *date.
const QString zeros = QStringLiteral("00000000");

// A written date that is a real day of the calendar; the zeros of no date pass.
bool realDate(const QString& written, QDate* date = nullptr)
{
    // Zeros return before *date is written, so the caller's QDate stays invalid. Every caller
    // tests isValid before using it.
    if (written == zeros)
        return true;
    if (written.size() != 8)
        return false;
    for (const QChar c : written)
        if (!c.isDigit())
            return false;
    // With exactly eight digits, the ddMMyyyy parse still rejects impossible days. 31022023 gives
    // an invalid QDate and false, while 29022024 passes.
    const QDate d = QDate::fromString(written, QStringLiteral("ddMMyyyy"));
    if (date)
        *date = d;
    return d.isValid();
}

QString shownDate(const QString& written)
{
    // Slashes go only into an eight-character text, so 31022023 is shown as 31/02/2023. Any other
    // length is shown unchanged.
    return written.size() == 8
               ? written.left(2) + QLatin1Char('/') + written.mid(2, 2) + QLatin1Char('/') + written.right(4)
               : written;
}

bool elevenDigits(const QString& text)
{
    if (text.size() != 11)
        return false;
    for (const QChar c : text)
        if (!c.isDigit())
            return false;
    return true;
}

// Accepts both StoredRow and TableCursor, because it uses only text(column). The label is the
// first non-blank of CF and PIVA, else "COGNOME NOME" trimmed, else DENOMINAZIONEPNF, which may
// itself be empty.
template <typename Row> QString subjectLabel(const Row& row)
{
    for (const char* column : {"CF", "PIVA"}) {
        const QString value = row.text(QString::fromLatin1(column)).trimmed();
        if (!value.isEmpty())
            return value;
    }
    const QString name = (row.text(QStringLiteral("COGNOME")).trimmed() + QLatin1Char(' ') +
                          row.text(QStringLiteral("NOME")).trimmed())
                             .trimmed();
    return name.isEmpty() ? row.text(QStringLiteral("DENOMINAZIONEPNF")).trimmed() : name;
}

bool naturalPerson(const QString& type)
{
    // Only "PF", in any case and with surrounding blanks, counts as a natural person. An empty
    // type does not.
    return type.trimmed().compare(QLatin1String("PF"), Qt::CaseInsensitive) == 0;
}

// The cap applies to each request's Result. The combined Result for several codes can hold more.
constexpr int maxProblems = 10000;

} // namespace

// The state of one request's check.
struct ResponseCheck::Run
{
    // The request code, stamped on every problem this run adds.
    QString code;
    // Refers to the Result declared in check(), which outlives the Run.
    Result& result;
    // Set by checkEcho only from real period dates. An unset side turns off that half of the
    // outside-period warning.
    std::optional<QDate> periodStart, periodEnd;
    // Maps a table name to its trimmed COD values. Each table is read on its first lookup in this
    // request.
    QHash<QString, QSet<QString>> codeTables; // loaded on first use
    // Tables already reported as empty, so each is reported only once per request.
    QSet<QString> emptyTablesTold;

    struct Where
    {
        QString subject, account, transaction;
    };

    void add(Severity severity, Kind kind, const Where& where, const QString& element, const QString& message)
    {
        // Past the cap, problems are dropped without being counted, so errors() and warnings()
        // count only what was kept.
        if (result.problems.size() >= maxProblems)
            return;
        result.problems.append(
            {severity, kind, code, where.subject, where.account, where.transaction, element, message});
    }
    // Whether a code is in its code table. An empty table checks nothing: that is
    // said once per request, and every code passes.
    bool known(const Database& db, const QString& table, const QString& value)
    {
        auto it = codeTables.find(table);
        if (it == codeTables.end()) {
            QSet<QString> codes;
            Query q = db.query(QStringLiteral("SELECT COD FROM ") + table);
            // A failed query leaves the set empty, so the table is then treated as empty. Every
            // code passes, and the empty-table warning is added beside the recorded error.
            while (q.ok() && q.next())
                codes.insert(q.text(QStringLiteral("COD")).trimmed());
            fail(q.error());
            // The set is cached even when it is empty or its query failed, so each table is
            // queried at most once per request.
            it = codeTables.insert(table, codes);
        }
        if (it->isEmpty()) {
            if (!emptyTablesTold.contains(table)) {
                emptyTablesTold.insert(table);
                add(Severity::Warning, Kind::EmptyCodeTable, Where{}, QString(),
                    QStringLiteral("la tabella ") + table +
                        QStringLiteral(" è vuota: i codici non sono stati controllati"));
            }
            return true;
        }
        // An empty code fails against a non-empty table. Matching is exact against the trimmed COD
        // values, so case matters.
        return !value.isEmpty() && it->contains(value);
    }
    void fail(const std::optional<DbError>& error)
    {
        // Only the first error is kept. Later ones are ignored.
        if (error && !result.error)
            result.error = error;
    }
};

int ResponseCheck::Result::errors() const
{
    // warnings() counts the rest of the list, so any problem that is not an error counts as a
    // warning.
    return int(std::count_if(problems.cbegin(), problems.cend(),
                             [](const ResponseProblem& p) { return p.isError(); }));
}

ResponseCheck::ResponseCheck(const Database& db, QDate today, bool correctedDates)
    : m_db(db), m_today(today), m_correctedDates(correctedDates)
{
}

QString ResponseCheck::line(const ResponseProblem& p)
{
    return p.request + QStringLiteral(" - ") + p.severityText() + QStringLiteral(" - ") + p.where() +
           QStringLiteral(": ") + p.message;
}

ResponseCheck::Result ResponseCheck::check(const QStringList& codes, ResponseWriter::Form form) const
{
    Result all;
    // Each code is checked on its own, with its own cap and code-table cache. Problems are
    // appended in code order, and the first database error wins.
    for (const QString& code : codes) {
        Result one = check(code, form);
        all.problems += one.problems;
        if (one.error && !all.error)
            all.error = one.error;
    }
    return all;
}

ResponseCheck::Result ResponseCheck::check(const QString& code, ResponseWriter::Form form) const
{
    Result result;
    // run holds a reference to result, so result is declared first and is what is returned.
    Run run{code, result, {}, {}, {}, {}};
    TableCursor request(m_db, QStringLiteral("A_DATIGENERALI"),
                        QStringLiteral("SELECT * FROM A_DATIGENERALI WHERE CODICE_UNIVOCO=?"));
    // A code with no request row yields no problems. Only the cursor's error, if any, is recorded.
    if (!request.exec({code}) || !request.next()) {
        run.fail(request.error());
        return result; // nothing to check: the generator says why it writes nothing
    }
    // The values are copied into a StoredRow, which keeps them independent of the cursor.
    const StoredRow row(request.statement(), request.table());
    checkEcho(run, row);
    // Only a positive response carries subjects and accounts to check. Any other form checks the
    // echoed request alone.
    if (form == ResponseWriter::Form::Positive)
        checkAnswer(run);
    return result;
}

void ResponseCheck::checkEcho(Run& run, const StoredRow& r) const
{
    // The current year lets ResponseValues place two-digit years, as the writer does.
    const int year = m_today.year();
    const auto receivedDate = [&](const QString& written, const Run::Where& where, const QString& element) {
        // Blank and real dates, zeros included, pass. Anything else is only a warning, because
        // received dates are echoed unchanged.
        if (V::blank(written) || realDate(written))
            return;
        run.add(Severity::Warning, Kind::Date, where, element,
                QStringLiteral("la data ricevuta nella richiesta (") + written.trimmed() +
                    QStringLiteral(") non è una data di calendario; viene ripetuta come ricevuta"));
    };
    receivedDate(V::dateOrZeros(r.text(QStringLiteral("DATA_RICHIESTA")), year), {},
                 QStringLiteral("DATA_RICHIESTA"));
    receivedDate(V::date(r.text(QStringLiteral("DATA_AUTORIZZAZIONE")), year), {},
                 QStringLiteral("DATA_AUTORIZZAZIONE"));
    const struct
    {
        const char* column;
        char which;
        const char* element;
        std::optional<QDate>* into;
    } periods[] = {{"DATA_INIZIO", 'I', "DATA_INIZIO_INDAGINE", &run.periodStart},
                   {"DATA_FINE", 'F', "DATA_FINE_INDAGINE", &run.periodEnd}};
    for (const auto& p : periods) {
        // V::period may give no text, and then the raw column text is what gets judged.
        const auto written =
            V::period(r.text(QString::fromLatin1(p.column)), QLatin1Char(p.which), m_correctedDates);
        QDate date;
        // Zeros pass realDate but leave the date invalid. They fall to the else branch, where
        // receivedDate accepts them, so they set no period and give no warning.
        if (written && realDate(*written, &date) && date.isValid())
            *p.into = date;
        else
            receivedDate(written.value_or(r.text(QString::fromLatin1(p.column))), {},
                         QString::fromLatin1(p.element));
    }

    TableCursor subjects(m_db, QStringLiteral("A_SOGGETTI"),
                         QStringLiteral("SELECT * FROM A_SOGGETTI WHERE CODICE_UNIVOCO=?"));
    // A failed exec skips the rows. Its error is still recorded below, and checking goes on.
    if (subjects.exec({run.code}))
        while (subjects.next())
            receivedDate(V::dateOrZeros(subjects.text(QStringLiteral("DATA_NASCITA")), year),
                         {subjectLabel(subjects), {}, {}}, QStringLiteral("DATA_NASCITA"));
    run.fail(subjects.error());

    TableCursor operations(m_db, QStringLiteral("A_OPERAZIONI"),
                           QStringLiteral("SELECT * FROM A_OPERAZIONI WHERE CODICE_UNIVOCO=?"));
    // Received transaction dates carry no subject or transaction in their place, only the column
    // name.
    if (operations.exec({run.code}))
        while (operations.next())
            for (const char* column : {"DATA_REGISTRAZIONE", "DATA_VALUTA"})
                receivedDate(V::dateOrZeros(operations.text(QString::fromLatin1(column)), year), {},
                             QString::fromLatin1(column));
    run.fail(operations.error());
}

void ResponseCheck::checkAnswer(Run& run) const
{
    TableCursor rows(m_db, QStringLiteral("B_SOGGETTI"),
                     QStringLiteral("SELECT * FROM B_SOGGETTI WHERE CODICE_UNIVOCO=?"));
    QList<StoredRow> subjects;
    // All subjects are read before any is checked, so checkSubject's nested queries do not run
    // while this cursor is still stepping.
    if (rows.exec({run.code}))
        while (rows.next())
            subjects << StoredRow(rows.statement(), rows.table());
    run.fail(rows.error());
    // The transactions of an account number shared by two subjects are written under
    // both; they are checked once.
    QSet<QString> accountsSeen;
    // accountsSeen spans every subject of the request, so only the first subject holding an
    // account number checks that account's transactions.
    for (const StoredRow& subject : std::as_const(subjects))
        checkSubject(run, subject, accountsSeen);
}

void ResponseCheck::checkSubject(Run& run, const StoredRow& s, QSet<QString>& accountsSeen) const
{
    const int year = m_today.year();
    const QString label = subjectLabel(s);
    const Run::Where where{label, {}, {}};
    // Unlike the received dates, an invalid birth date here is an error, because it is written as
    // answered.
    const QString birth = V::dateOrZeros(s.text(QStringLiteral("DATA_NASCITA")), year);
    if (!V::blank(birth) && !realDate(birth))
        run.add(Severity::Error, Kind::Date, where, QStringLiteral("DATA_NASCITA"),
                QStringLiteral("data di nascita non valida: ") + shownDate(birth));

    const QString cf = s.text(QStringLiteral("CF")).trimmed();
    if (naturalPerson(s.text(QStringLiteral("TIPO")))) {
        // A non-empty CF must pass FiscalCodeCheck. The message tells a wrong length apart from a
        // wrong check character, which is computed on the upper-cased code.
        if (!cf.isEmpty() && FiscalCodeCheck::check(cf) != 0)
            run.add(Severity::Error, Kind::FiscalCode, where, QStringLiteral("CF"),
                    cf.size() != 16
                        ? QStringLiteral("il codice fiscale di una persona fisica ha 16 caratteri: ") + cf
                        : QStringLiteral("codice fiscale con carattere di controllo errato (atteso ") +
                              FiscalCodeCheck::checkCharacter(cf.toUpper()) + QStringLiteral("): ") + cf);
    } else if (elevenDigits(cf) && VatNumberCheck::check(cf) != VatNumberCheck::Result::Valid) {
        // For anyone else, CF is checked as a numeric code only when it has eleven digits. Any
        // other CF is left unchecked.
        run.add(Severity::Error, Kind::VatNumber, where, QStringLiteral("CF"),
                QStringLiteral("codice fiscale numerico con cifra di controllo errata (attesa ") +
                    VatNumberCheck::checkDigit(cf) + QStringLiteral("): ") + cf);
    }
    const QString piva = s.text(QStringLiteral("PIVA")).trimmed();
    // A blank PIVA is allowed. Only the NotElevenDigits and WrongCheckDigit results are reported.
    if (!piva.isEmpty()) {
        const auto vat = VatNumberCheck::check(piva);
        if (vat == VatNumberCheck::Result::NotElevenDigits)
            run.add(Severity::Error, Kind::VatNumber, where, QStringLiteral("PIVA"),
                    QStringLiteral("la partita IVA deve essere di 11 cifre: ") + piva);
        else if (vat == VatNumberCheck::Result::WrongCheckDigit)
            run.add(Severity::Error, Kind::VatNumber, where, QStringLiteral("PIVA"),
                    QStringLiteral("partita IVA con cifra di controllo errata (attesa ") +
                        VatNumberCheck::checkDigit(piva) + QStringLiteral("): ") + piva);
    }

    // The look-ups use CF and PIVA as stored, as the writer does.
    const QVariantList key{run.code, s.text(QStringLiteral("CF")), s.text(QStringLiteral("PIVA"))};
    TableCursor accounts(
        m_db, QStringLiteral("B_RAPPORTI"),
        QStringLiteral("SELECT * FROM B_RAPPORTI WHERE CODICE_UNIVOCO=? AND CF=? AND PIVA=?"));
    // Accounts are collected before the loop, which opens transaction and link cursors of its own.
    QList<StoredRow> accountRows;
    if (accounts.exec(key))
        while (accounts.next())
            accountRows << StoredRow(accounts.statement(), accounts.table());
    run.fail(accounts.error());
    for (const StoredRow& account : std::as_const(accountRows)) {
        // Every account row is checked, even one whose number was seen under another subject. Only
        // its transactions are skipped.
        checkAccount(run, account, label);
        const QString number = account.text(QStringLiteral("NUMERO_RAPPORTO"));
        // If subjects A and B both hold account 123, A's pass checks the transactions of 123. B's
        // pass finds 123 already seen and skips them, but B's links on 123 are still checked.
        if (!accountsSeen.contains(number)) {
            accountsSeen.insert(number);
            TableCursor transactions(m_db, QStringLiteral("B_OPERAZIONI"),
                                     QStringLiteral("SELECT * FROM B_OPERAZIONI WHERE CODICE_UNIVOCO=? AND "
                                                    "NUMERO_RAPPORTO=? ORDER BY PROG_OPE"));
            // Transactions are checked straight from the cursor in PROG_OPE order, with onAccount
            // true.
            if (transactions.exec({run.code, number}))
                while (transactions.next())
                    checkMovement(run, transactions, label, number, true);
            run.fail(transactions.error());
        }
        TableCursor links(m_db, QStringLiteral("B_COLLEGAMENTI"),
                          QStringLiteral("SELECT * FROM B_COLLEGAMENTI WHERE CODICE_UNIVOCO=? AND CF=? AND "
                                         "PIVA=? AND NUMERO_RAPPORTO=?"));
        // Links are keyed by the subject's CF and PIVA as well as the account, so each subject's
        // links on a shared account are its own.
        if (links.exec(key + QVariantList{number})) {
            while (links.next()) {
                const Run::Where at{label, number, {}};
                const QString linked = QStringLiteral("collegamento n. ") +
                                       links.text(QStringLiteral("PROG_COL")) + QStringLiteral(": ");
                const QString type = links.text(QStringLiteral("TIPO_COLLEGAMENTO")).trimmed();
                // An empty type fails unless T_TCOL is empty. In that case every type passes after
                // one warning.
                if (!run.known(m_db, QStringLiteral("T_TCOL"), type))
                    run.add(Severity::Error, Kind::UnknownCode, at, QStringLiteral("TIPO_COLLEGAMENTO"),
                            linked + (type.isEmpty()
                                          ? QStringLiteral("tipo collegamento mancante")
                                          : QStringLiteral("tipo collegamento ") + type +
                                                QStringLiteral(" non presente nella tabella T_TCOL")));
                for (const char* column : {"DATA_INIZIO", "DATA_FINE"}) {
                    const QString written = V::dateOrZeros(links.text(QString::fromLatin1(column)), year);
                    // There is no blank test here, unlike the birth date. Whatever dateOrZeros
                    // returns must be eight zeros or a real date.
                    if (!realDate(written))
                        run.add(Severity::Error, Kind::Date, at,
                                QString::fromLatin1(column) + QStringLiteral("_COLLEGAMENTO"),
                                linked + QStringLiteral("data non valida: ") + shownDate(written));
                }
                const QString linkedCf = links.text(QStringLiteral("CF_SC")).trimmed();
                // The linked subject's CF is checked only when TIPOPF marks a natural person. A
                // linked PIVA is checked whenever it is present.
                if (naturalPerson(links.text(QStringLiteral("TIPOPF"))) && !linkedCf.isEmpty() &&
                    FiscalCodeCheck::check(linkedCf) != 0)
                    run.add(Severity::Error, Kind::FiscalCode, at, QStringLiteral("CF"),
                            linked + QStringLiteral("codice fiscale del soggetto collegato errato: ") +
                                linkedCf);
                const QString linkedVat = links.text(QStringLiteral("PIVA_SC")).trimmed();
                if (!linkedVat.isEmpty() && VatNumberCheck::check(linkedVat) != VatNumberCheck::Result::Valid)
                    run.add(Severity::Error, Kind::VatNumber, at, QStringLiteral("PIVA"),
                            linked + QStringLiteral("partita IVA del soggetto collegato errata: ") +
                                linkedVat);
            }
        }
        run.fail(links.error());
    }

    // Off-account transactions belong to the subject, not to an account. They are checked for
    // every subject, with an empty account and onAccount false.
    TableCursor offAccount(m_db, QStringLiteral("B_OEXTRA"),
                           QStringLiteral("SELECT * FROM B_OEXTRA WHERE CODICE_UNIVOCO=? AND CF=? AND PIVA=? "
                                          "ORDER BY PROG_OPX"));
    if (offAccount.exec(key))
        while (offAccount.next())
            checkMovement(run, offAccount, label, {}, false);
    run.fail(offAccount.error());
}

void ResponseCheck::checkAccount(Run& run, const StoredRow& a, const QString& subject) const
{
    const int year = m_today.year();
    const QString number = a.text(QStringLiteral("NUMERO_RAPPORTO"));
    const Run::Where where{subject, number, {}};
    const QString type = a.text(QStringLiteral("TIPO_RAPPORTO")).trimmed();
    // The same code-table rule applies as for link types. An empty T_TRAP lets every account type
    // pass.
    if (!run.known(m_db, QStringLiteral("T_TRAP"), type))
        run.add(Severity::Error, Kind::UnknownCode, where, QStringLiteral("TIPO_RAPPORTO"),
                type.isEmpty() ? QStringLiteral("tipo rapporto mancante")
                               : QStringLiteral("tipo rapporto ") + type +
                                     QStringLiteral(" non presente nella tabella T_TRAP"));
    const struct
    {
        const char* column;
        const char* element;
        const char* what;
    } dates[] = {{"DATA_ACCENSIONE", "DATA_ACCENSIONE_RAPPORTO", "data di accensione"},
                 {"DATA_ESTINZIONE", "DATA_ESTINZIONE_RAPPORTO", "data di estinzione"},
                 {"DATA_VARIAZIONE", "DATA_VARIAZIONE_RAPPORTO", "data di variazione"},
                 {"SI_DATA_CONTABILE", "DATA_CONTABILE", "data contabile del saldo iniziale"},
                 {"SF_DATA_CONTABILE", "DATA_CONTABILE", "data contabile del saldo finale"}};
    // opened and closed stay invalid when their date is zeros or not real, which turns off the
    // order test below.
    QDate opened, closed;
    for (const auto& d : dates) {
        const QString written = V::dateOrZeros(a.text(QString::fromLatin1(d.column)), year);
        QDate date;
        if (!realDate(written, &date)) {
            run.add(Severity::Error, Kind::Date, where, QString::fromLatin1(d.element),
                    QString::fromUtf8(d.what) + QStringLiteral(" non valida: ") + shownDate(written));
            continue;
        }
        // The date's role is picked by column, because both balance dates share the element
        // DATA_CONTABILE.
        if (qstrcmp(d.column, "DATA_ACCENSIONE") == 0)
            opened = date;
        else if (qstrcmp(d.column, "DATA_ESTINZIONE") == 0)
            closed = date;
    }
    // Opened 10/05/2023 and closed 01/02/2023 gives the error. Equal dates pass.
    if (opened.isValid() && closed.isValid() && opened > closed)
        run.add(Severity::Error, Kind::OpenedAfterClosing, where, QStringLiteral("DATA_ACCENSIONE_RAPPORTO"),
                QStringLiteral("data di accensione ") + opened.toString(QStringLiteral("dd/MM/yyyy")) +
                    QStringLiteral(" successiva alla data di estinzione ") +
                    closed.toString(QStringLiteral("dd/MM/yyyy")));
    // SI_IMPORTO and SF_IMPORTO are read as raw values and judged by what V::amount makes of them.
    for (const char* prefix : {"SI_", "SF_"})
        if (V::blank(V::amount(a.value(QString::fromLatin1(prefix) + QStringLiteral("IMPORTO")))))
            run.add(Severity::Error, Kind::MissingAmount, where, QStringLiteral("IMPORTO"),
                    qstrcmp(prefix, "SI_") == 0 ? QStringLiteral("importo del saldo iniziale mancante")
                                                : QStringLiteral("importo del saldo finale mancante"));
}

void ResponseCheck::checkMovement(Run& run, const TableCursor& m, const QString& subject,
                                  const QString& account, bool onAccount) const
{
    const int year = m_today.year();
    // An off-account transaction is named "extraconto" plus PROG_OPX, so it cannot be taken for an
    // account transaction number.
    const QString number = onAccount ? m.text(QStringLiteral("PROG_OPE"))
                                     : QStringLiteral("extraconto ") + m.text(QStringLiteral("PROG_OPX"));
    const Run::Where where{subject, account, number};
    const QString type = m.text(QStringLiteral("CODICE_INDAGINE")).trimmed();
    if (!run.known(m_db, QStringLiteral("T_OPE"), type))
        run.add(Severity::Error, Kind::UnknownCode, where, QStringLiteral("CODICE_INDAGINE"),
                type.isEmpty() ? QStringLiteral("tipo operazione mancante")
                               : QStringLiteral("tipo operazione ") + type +
                                     QStringLiteral(" non presente nella tabella T_OPE"));
    const QString booked = V::dateOrZeros(m.text(QStringLiteral("DATA_REGISTRAZIONE")), year);
    QDate bookedOn;
    // bookedOn stays invalid for zeros or a bad date, which also skips the period test at the end.
    if (!realDate(booked, &bookedOn))
        run.add(Severity::Error, Kind::Date, where, QStringLiteral("DATA_REGISTRAZIONE"),
                QStringLiteral("data di registrazione non valida: ") + shownDate(booked));
    // DATA_VALUTA goes through dateOrZeros on an account and through date off one. A blank result
    // is allowed either way.
    const QString value = onAccount ? V::dateOrZeros(m.text(QStringLiteral("DATA_VALUTA")), year)
                                    : V::date(m.text(QStringLiteral("DATA_VALUTA")), year);
    if (!V::blank(value) && !realDate(value))
        run.add(Severity::Error, Kind::Date, where, QStringLiteral("DATA_VALUTA"),
                QStringLiteral("data valuta non valida: ") + shownDate(value));
    if (V::blank(V::amount(m.value(QStringLiteral("IMPORTO")))))
        run.add(Severity::Error, Kind::MissingAmount, where, QStringLiteral("IMPORTO"),
                QStringLiteral("importo dell'operazione mancante"));
    const QString executor = m.text(QStringLiteral("CF_ESECUTORE")).trimmed();
    if (!executor.isEmpty()) {
        // An eleven-digit executor code is taken as numeric and checked as a VAT number. Any other
        // form is checked as a personal fiscal code.
        if (elevenDigits(executor)) {
            if (VatNumberCheck::check(executor) != VatNumberCheck::Result::Valid)
                run.add(
                    Severity::Error, Kind::VatNumber, where, QStringLiteral("CF_ESECUTORE_OPERAZIONE"),
                    QStringLiteral("codice fiscale numerico dell'esecutore con cifra di controllo errata: ") +
                        executor);
        } else if (FiscalCodeCheck::check(executor) != 0) {
            run.add(Severity::Error, Kind::FiscalCode, where, QStringLiteral("CF_ESECUTORE_OPERAZIONE"),
                    QStringLiteral("codice fiscale dell'esecutore errato: ") + executor);
        }
    }
    // The two sides of the period are independent. With only a start of 01/01/2023, a transaction
    // booked on 15/12/2022 is warned about, and the message names no end.
    if (bookedOn.isValid() &&
        ((run.periodStart && bookedOn < *run.periodStart) || (run.periodEnd && bookedOn > *run.periodEnd)))
        run.add(Severity::Warning, Kind::OutsidePeriod, where, QStringLiteral("DATA_REGISTRAZIONE"),
                QStringLiteral("operazione del ") + bookedOn.toString(QStringLiteral("dd/MM/yyyy")) +
                    QStringLiteral(" fuori dal periodo dell'indagine") +
                    (run.periodStart
                         ? QStringLiteral(" dal ") + run.periodStart->toString(QStringLiteral("dd/MM/yyyy"))
                         : QString()) +
                    (run.periodEnd
                         ? QStringLiteral(" al ") + run.periodEnd->toString(QStringLiteral("dd/MM/yyyy"))
                         : QString()));
}

} // namespace vespo
