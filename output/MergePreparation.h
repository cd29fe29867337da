#pragma once

#include <optional>

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include "Database.h"

namespace vespo {

// Groups the requests to answer in merged files, one per financial operator,
// authority and requesting structure, in the work table BASE_CSR: a row "A" per
// file (its name, authority, number of requests) and a row "B" per request.
class MergePreparation
{
  public:
    // A request as the list shows it.
    struct Request
    {
        QString code;
        QString operatorCode;  // CF_OPERATORE_FINANZIARIO
        QString structure;     // CODICE_STRUTTURA_RICHIEDENTE
        QString structureName; // DES_STRUTTURA_RICHIEDENTE
    };

    struct Summary
    {
        int groups = 0;  // files
        int members = 0; // requests
        std::optional<DbError> error;
    };

    explicit MergePreparation(Database& db) : m_db(db) {}

    // Empties BASE_CSR and fills it from the requests, in their order; date names the files.
    Summary prepare(const QList<Request>& requests, const QDate& date);

    // The stored requests of the codes, in their order; unknown codes go to missing.
    std::optional<DbError> requests(const QStringList& codes, QList<Request>* found,
                                    QStringList* missing) const;

    // A structure code of exactly three characters belongs to the Agenzia delle Entrate.
    static bool revenueAgency(const QString& structure) { return structure.trimmed().size() == 3; }
    static QString authorityCode(const QString& structure);
    static QString authorityLabel(const QString& structure);
    // CF Operatore-Organo-Codice Struttura-Data Risposta.xml
    static QString fileName(const QString& operatorCode, const QString& structure, const QDate& date);

    // The text of the "nothing marked" explanation, and its title.
    static QString nothingMarkedText();
    static QString nothingMarkedTitle()
    {
        return QStringLiteral("Impostare a Negative le indagini per poter creare le risposte multiple");
    }

  private:
    Database& m_db;
};

} // namespace vespo
