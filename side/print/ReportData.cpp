/*
 * Builds the value maps that report templates print, from the request's general columns, its
 * requested subjects and transactions and, on demand, the stored answer. Each record becomes a
 * QVariantMap keyed by column name, with every value turned into display text by the shown()
 * overloads. Nested lists are stored under lower-case keys, so a template reaches a subject's
 * accounts and their transactions by walking the maps. detail() serves one request; listEntries()
 * streams a filtered list one request at a time through a callback, so no whole list is held in
 * memory.
 */
#include "ReportData.h"

#include "AccountLinkRepository.h"
#include "AccountRepository.h"
#include "AccountTransactionRepository.h"
#include "AmountFormat.h"
#include "AnswerSubjectRepository.h"
#include "Conversions.h"
#include "OffAccountTransactionRepository.h"
#include "RequestDetails.h"
#include "RequestListQuery.h"

namespace vespo {

namespace {

// Text columns go out as stored, without trimming.
QString shown(const QString& value)
{
    return value;
}

// Invalid dates and those conv::isZeroDate reports as zero print as empty text, so an unset date
// shows as a blank cell and not as a placeholder date.
QString shown(const QDateTime& value)
{
    if (!value.isValid() || conv::isZeroDate(value))
        return QString();
    return value.toString(QStringLiteral("dd/MM/yyyy"));
}

QString shown(int value)
{
    return QString::number(value);
}

// A missing amount gives empty text; a present one goes through AmountFormat, zero included.
QString shown(const std::optional<double>& value)
{
    return value ? AmountFormat::format(*value) : QString();
}

// A record's columns by name, through its table of columns.
template <typename Record> QVariantMap recordValues(const Record& record)
{
    QVariantMap values;
    Record::forEachColumn(
        record, [&values](const QString& column, const auto& value) { values.insert(column, shown(value)); });
    return values;
}

// The company name wins when it is not blank. Otherwise the result is "COGNOME NOME", trimmed, so
// a missing name leaves no stray space, and both missing give empty text.
QString personName(const QVariantMap& values)
{
    const QString company = values.value(QStringLiteral("DENOMINAZIONEPNF")).toString().trimmed();
    if (!company.isEmpty())
        return company;
    return (values.value(QStringLiteral("COGNOME")).toString().trimmed() + QLatin1Char(' ') +
            values.value(QStringLiteral("NOME")).toString().trimmed())
        .trimmed();
}

// A row of A_SOGGETTI or A_OPERAZIONI as the detail tabs show it.
QVariantMap requestedValues(const QList<Column>& columns, const QHash<QString, QString>& row)
{
    QVariantMap values;
    const QStringList texts = RequestDetails::shownTexts(columns, row);
    for (int i = 0; i < columns.size(); ++i)
        values.insert(columns[i].name, texts.value(i));
    values.insert(QStringLiteral("CODICE_UNIVOCO"), row.value(QStringLiteral("CODICE_UNIVOCO")));
    return values;
}

QVariantMap generalValues(const RequestDetails::General& general)
{
    // Every general field is copied raw first; the four date columns are then overwritten with
    // their shownDate form, and the derived ORGANO and P1 keys are added.
    QVariantMap values;
    for (auto it = general.fields.cbegin(); it != general.fields.cend(); ++it)
        values.insert(it.key(), it.value());
    for (const char* column : {"DATA_RICHIESTA", "DATA_AUTORIZZAZIONE", "DATA_INIZIO", "DATA_FINE"}) {
        const QString name = QString::fromLatin1(column);
        values.insert(name, ReportData::shownDate(general.field(name)));
    }
    values.insert(QStringLiteral("ORGANO"),
                  RequestDetails::authorityText(general.field(QStringLiteral("CODICE_ORGANO_PROCEDENTE"))));
    values.insert(QStringLiteral("P1"),
                  ReportData::kindText(general.field(QStringLiteral("TIPO_RICHIESTA"))));
    return values;
}

// The caller must check *error after this returns: on a failed query the list may be empty or
// short.
QVariantList requestedSubjects(const RequestDetails& details, const QString& code,
                               std::optional<DbError>* error)
{
    QVariantList subjects;
    const QList<Column> columns = RequestDetails::subjectColumns();
    // details.subjects reports a failure through error, which this loop does not inspect.
    for (const auto& row : details.subjects(code, error)) {
        QVariantMap values = requestedValues(columns, row);
        values.insert(QStringLiteral("NOMINATIVO"), personName(values));
        subjects << values;
    }
    return subjects;
}

// The answer: subjects with their accounts, each with its transactions and links, and
// their off-account transactions.
std::optional<DbError> answerValues(Database& db, const QString& code, QVariantList* subjects)
{
    const AnswerSubjectRepository subjectRepository(db);
    const AccountRepository accountRepository(db);
    const AccountTransactionRepository transactionRepository(db);
    const AccountLinkRepository linkRepository(db);
    const OffAccountTransactionRepository offAccountRepository(db);

    const auto answerSubjects = subjectRepository.list(code);
    if (answerSubjects.error)
        return answerSubjects.error;
    for (const AnswerSubject& subject : answerSubjects.value) {
        QVariantMap subjectValues = recordValues(subject);
        subjectValues.insert(QStringLiteral("NOMINATIVO"), personName(subjectValues));
        QVariantList accounts;
        const auto subjectAccounts = accountRepository.list(subject.key());
        if (subjectAccounts.error)
            return subjectAccounts.error;
        for (const Account& account : subjectAccounts.value) {
            QVariantMap accountValues = recordValues(account);
            // Every holder's transactions share the account's numbering: each prints its own.
            QVariantList transactions;
            // The list holds the transactions of every holder of the account under this request,
            // hence the filter below.
            const auto accountTransactions = transactionRepository.list(code, account.number);
            if (accountTransactions.error)
                return accountTransactions.error;
            for (const AccountTransaction& t : accountTransactions.value)
                if (t.fiscalCode == subject.fiscalCode && t.vatNumber == subject.vatNumber)
                    transactions << recordValues(t);
            QVariantList links;
            const auto accountLinks = linkRepository.list(account.key());
            if (accountLinks.error)
                return accountLinks.error;
            for (const AccountLink& link : accountLinks.value) {
                QVariantMap linkValues = recordValues(link);
                linkValues.insert(QStringLiteral("NOMINATIVO"), personName(linkValues));
                links << linkValues;
            }
            accountValues.insert(QStringLiteral("operazioni"), transactions);
            accountValues.insert(QStringLiteral("collegamenti"), links);
            accounts << accountValues;
        }
        QVariantList offAccount;
        const auto subjectOffAccount = offAccountRepository.list(subject.key());
        if (subjectOffAccount.error)
            return subjectOffAccount.error;
        for (const OffAccountTransaction& t : subjectOffAccount.value)
            offAccount << recordValues(t);
        subjectValues.insert(QStringLiteral("rapporti"), accounts);
        subjectValues.insert(QStringLiteral("extraconto"), offAccount);
        *subjects << subjectValues;
    }
    return std::nullopt;
}

} // namespace

// error must point to a valid optional: it is dereferenced after each step. An unknown code
// returns none with *error untouched; a database error returns none with *error set.
std::optional<QVariantMap> ReportData::detail(const QString& code, bool withAnswer,
                                              std::optional<DbError>* error) const
{
    const RequestDetails details(m_db);
    const RequestDetails::General general = details.general(code);
    if (!general.found)
        return std::nullopt;
    QVariantMap values = generalValues(general);
    // requestedSubjects and details.transactions report failures through error, so each is checked
    // right after it runs.
    values.insert(QStringLiteral("soggetti_richiesti"), requestedSubjects(details, code, error));
    if (*error)
        return std::nullopt;
    QVariantList transactions;
    const QList<Column> columns = RequestDetails::transactionColumns();
    for (const auto& row : details.transactions(code, error))
        transactions << requestedValues(columns, row);
    if (*error)
        return std::nullopt;
    values.insert(QStringLiteral("operazioni_richieste"), transactions);
    QVariantList subjects;
    if (withAnswer) {
        // The answer's error is stored in *error and tested in the same expression.
        if ((*error = answerValues(m_db, code, &subjects)))
            return std::nullopt;
    }
    values.insert(QStringLiteral("soggetti"), subjects);
    return values;
}

std::optional<DbError> ReportData::listEntries(const SessionState& list,
                                               const std::function<void(const QVariantMap& entry)>& entry,
                                               int* count) const
{
    // The list's current state picks the ordering: requests to answer sort by INDAGINE_SINTESI and
    // code, the others by DTRIS newest first, then the same two keys.
    const RequestListQuery::Statement filter = RequestListQuery::filter(m_db.dialect(), list);
    const QString order = list.current == RequestState::ToAnswer
                              ? QStringLiteral(" ORDER BY INDAGINE_SINTESI, CODICE_UNIVOCO")
                              : QStringLiteral(" ORDER BY DTRIS DESC, INDAGINE_SINTESI, CODICE_UNIVOCO");
    Query q = m_db.query(RequestDetails::selectGeneral(filter.sql) + order, filter.params);
    const RequestDetails details(m_db);
    int number = 0;
    std::optional<DbError> error;
    // A failed query skips the loop and its error comes back from q.error() below.
    while (q.ok() && q.next()) {
        QVariantMap values = generalValues(RequestDetails::generalOf(q));
        // The pre-increment makes the first entry "1", and number equals the entries delivered so
        // far.
        values.insert(QStringLiteral("NUMERO"), QString::number(++number));
        values.insert(
            QStringLiteral("soggetti_richiesti"),
            requestedSubjects(details, values.value(QStringLiteral("CODICE_UNIVOCO")).toString(), &error));
        // On a subject error the function returns before writing *count.
        if (error)
            return error;
        entry(values);
    }
    if (count)
        *count = number;
    return q.error();
}

QString ReportData::kindText(const QString& type)
{
    // The type is trimmed before lookup; any code outside 1 to 4 gives an empty QString.
    static const QHash<QString, QString> texts{
        {QStringLiteral("1"), QStringLiteral("Indagine su SOGGETTI")},
        {QStringLiteral("2"), QStringLiteral("Indagine su OPERAZIONI")},
        {QStringLiteral("3"), QStringLiteral("Indagine su SOGGETTI/OPERAZIONI")},
        {QStringLiteral("4"), QStringLiteral("Richiesta ULTERIORE DOCUMENTAZIONE")}};
    return texts.value(type.trimmed());
}

QString ReportData::listTitle(RequestState state, const QString& operatorCode, const QString& operatorName)
{
    QString title;
    switch (state) {
    case RequestState::ToAnswer:
        title = QStringLiteral("LISTA SINTETICA INDAGINI DA ELABORARE");
        break;
    case RequestState::Answered:
        // This title keeps a trailing space, which shows before the operator part.
        title = QStringLiteral("LISTA SINTETICA INDAGINI GIA' ELABORATE ");
        break;
    case RequestState::Closed:
        title = QStringLiteral("LISTA SINTETICA INDAGINI DIAGNOSTICATE");
        break;
    }
    // With operator code C and name N the title ends "       Operatore: C - N"; with no operator
    // code it ends "   (Tutte)" and the name is ignored.
    if (operatorCode.isEmpty())
        return title + QStringLiteral("   (Tutte)");
    return title + QStringLiteral("       Operatore: ") + operatorCode + QStringLiteral(" - ") + operatorName;
}

QString ReportData::listType(RequestState state)
{
    switch (state) {
    case RequestState::ToAnswer:
        return QStringLiteral("1");
    case RequestState::Answered:
        return QStringLiteral("2");
    case RequestState::Closed:
        return QStringLiteral("3");
    }
    // Reached only for a value outside the three listed states.
    return {};
}

// Only the digit count is checked, not whether the parts make a valid date: "12345678" gives
// "12/34/5678" and "123456" gives "12/3456". Empty or non-digit text, or any other length, returns
// the original untrimmed text.
QString ReportData::shownDate(const QString& stored)
{
    const QString text = stored.trimmed();
    bool digits = !text.isEmpty();
    for (const QChar c : text)
        digits = digits && c.isDigit();
    if (digits && text.size() == 8)
        return text.left(2) + QLatin1Char('/') + text.mid(2, 2) + QLatin1Char('/') + text.mid(4);
    if (digits && text.size() == 6)
        return text.left(2) + QLatin1Char('/') + text.mid(2);
    return stored;
}

} // namespace vespo
