#pragma once

#include <optional>

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include "Database.h"
#include "Schema.h"

namespace vespo {

// What was received for one request, as the detail tabs show it, and the save of
// the fields the user fills in (receipt date, certified mail, person in charge,
// notes, the answering body).
class RequestDetails
{
  public:
    struct General
    {
        bool found = false;
        QHash<QString, QString> fields; // column name → text as stored (Null as empty)
        QString receivedText;           // INDAGINE_DATARIC as its text; the zero date reads "0.00.00"
        QString field(const QString& column) const { return fields.value(column); }
    };

    explicit RequestDetails(Database& db) : m_db(db) {}

    General general(const QString& code) const;
    // The request row the query stands on, read as general() reads it.
    static General generalOf(const Statement& row);
    // Every column of the table's rows of a request (A_SOGGETTI, A_OPERAZIONI), as subject() gives one.
    QList<QHash<QString, QString>> subjects(const QString& code,
                                            std::optional<DbError>* error = nullptr) const;
    QList<QHash<QString, QString>> transactions(const QString& code,
                                                std::optional<DbError>* error = nullptr) const;
    // "SELECT <every column of A_DATIGENERALI> FROM A_DATIGENERALI WHERE <condition>".
    static QString selectGeneral(const QString& condition);
    // One row of A_SOGGETTI or A_OPERAZIONI as column → text; empty when not found.
    QHash<QString, QString> subject(const QString& code, const QString& cf, const QString& piva) const;
    QHash<QString, QString> transaction(const QString& code, const QString& kind) const;

    // The detail fields of a subject and of a transaction are their table's
    // columns after the request code, in the stored order: field n is column n.
    static QList<Column> subjectColumns();
    static QList<Column> transactionColumns();
    // A row's texts as the detail fields show them, one per column above: dates
    // "dd/mm/yyyy", amounts with two decimals; all empty when there is no row.
    static QStringList shownTexts(const QList<Column>& columns, const QHash<QString, QString>& row);

    // Queries of the two detail lists; the request code is their one parameter.
    static QString subjectsQuery();
    static QString transactionsQuery();

    // The receipt date as typed: "0.00.00" is the zero date, an empty text leaves the
    // stored date, anything else must be a day of the calendar.
    struct ReceivedDate
    {
        bool valid = false;
        QString text;                  // as the field shows it after the check
        std::optional<QDateTime> date; // what is stored; none keeps the stored date
    };
    static ReceivedDate checkReceived(const QString& typed);

    // Saves the user's fields; an empty received date leaves the stored one. *found
    // is false when the request is not there any more.
    std::optional<DbError> save(const QString& code, const QString& ente, const QString& pec,
                                const QString& person, const QString& notes,
                                const std::optional<QDateTime>& received, bool* found = nullptr);

    // Every non-empty certified-mail address of the requests, one per request, in order.
    QStringList certifiedMailAddresses() const;
    static QString noAddressYet() { return QStringLiteral("Nessuna PEC ancora caricata"); }

    static QString requestTypeText(const QString& type);
    static QString authorityText(const QString& code);
    // "ddmmyyyy" shown as "dd/mm/yyyy".
    static QString slashed(const QString& ddmmyyyy);
    static QString zeroDateText() { return QStringLiteral("0.00.00"); }

  private:
    Database& m_db;
};

} // namespace vespo
