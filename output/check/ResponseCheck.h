#pragma once

#include <optional>

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include "Database.h"
#include "ResponseProblem.h"
#include "ResponseWriter.h"

namespace vespo {

class StoredRow;
class TableCursor;

// Checks what a response will carry before it is written, on the values as the
// document will hold them: every date a real calendar date; natural persons'
// fiscal codes with the right check character; VAT numbers of 11 digits with the
// right check digit; the amounts of balances and transactions present; account,
// transaction and link types in their code tables; no account opened after it was
// closed (all errors); transactions outside the investigation period (warnings).
// Dates of the request as received are only warned about: they are echoed as they
// came. It only reads the database.
class ResponseCheck
{
  public:
    struct Result
    {
        QList<ResponseProblem> problems;
        std::optional<DbError> error; // the check could not read everything

        int errors() const;
        int warnings() const { return int(problems.size()) - errors(); }
        bool clean() const { return problems.isEmpty() && !error; }
    };

    // today places two-digit years as the writer does; correctedDates as the run's settings say.
    ResponseCheck(const Database& db, QDate today, bool correctedDates);

    Result check(const QString& code, ResponseWriter::Form form) const;
    Result check(const QStringList& codes, ResponseWriter::Form form) const;

    // One line for a report: "CODICE - Errore - soggetto X, rapporto Y: message".
    static QString line(const ResponseProblem& problem);

  private:
    struct Run;
    void checkEcho(Run& run, const StoredRow& request) const;
    void checkAnswer(Run& run) const;
    void checkSubject(Run& run, const StoredRow& subject, QSet<QString>& accountsSeen) const;
    void checkAccount(Run& run, const StoredRow& account, const QString& subject) const;
    void checkMovement(Run& run, const TableCursor& row, const QString& subject, const QString& account,
                       bool onAccount) const;

    const Database& m_db;
    QDate m_today;
    bool m_correctedDates;
};

} // namespace vespo
