#pragma once

#include <functional>
#include <optional>

#include <QDate>
#include <QString>
#include <QVariantMap>

#include "Database.h"
#include "SessionState.h"

namespace vespo {

// The values the report templates print, read through the register's request
// details and list filter and the answer records' repositories. Column values are
// keyed by their column names, shown as the screens show them: dates dd/mm/yyyy,
// amounts "###,###,##0.00" with the Italian separators, Null as empty text.
//
// A detail holds the request's columns and "ORGANO", the lists "soggetti_richiesti"
// and "operazioni_richieste", and with the answer "soggetti", each with its
// "rapporti" (each with its "operazioni" and "collegamenti") and "extraconto".
// Every subject has "NOMINATIVO" (surname and name, or the company name).
class ReportData
{
  public:
    explicit ReportData(Database& db) : m_db(db) {}

    // The request's values; none when the code names no request (or on a database
    // error, then in *error).
    std::optional<QVariantMap> detail(const QString& code, bool withAnswer,
                                      std::optional<DbError>* error) const;

    // The requests of one list, one entry at a time in the list's order: the request's
    // columns, "NUMERO" (its place in the list) and "soggetti_richiesti". Returns the count.
    std::optional<DbError> listEntries(const SessionState& list,
                                       const std::function<void(const QVariantMap& entry)>& entry,
                                       int* count = nullptr) const;

    // "P1": the request's kind by TIPO_RICHIESTA; empty for any other kind.
    static QString kindText(const QString& type);
    // "PTITOLO": the list's title with its operator, or "(Tutte)".
    static QString listTitle(RequestState state, const QString& operatorCode, const QString& operatorName);
    // "PTIPOLISTA": "1" to answer, "2" answered, "3" diagnosed.
    static QString listType(RequestState state);
    // "ddmmyyyy" as dd/mm/yyyy and a period "mmyyyy" as mm/yyyy; other texts unchanged.
    static QString shownDate(const QString& stored);

  private:
    Database& m_db;
};

} // namespace vespo
