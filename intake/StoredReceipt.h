#pragma once

#include <optional>

#include <QString>

#include "Database.h"

namespace vespo {

// The last diagnostic receipt stored for a request: its DIA_ columns, Null read as
// empty text.
struct StoredReceipt
{
    QString outcome; // DIA_ESITO
    QString date;    // DIA_DATA
    QString receipt; // DIA_RICEVUTA
    QString address; // DIA_INDIRIZZO
    QString messageId;
    QString subject;
    QString anomaly;

    // A request has a receipt while its outcome holds more than blanks; a new
    // response empties the outcome and leaves the other columns as they were.
    bool received() const { return !outcome.trimmed().isEmpty(); }
    // The anomaly belongs to every outcome that is not exactly "OK".
    bool rejected() const { return outcome != QLatin1String("OK"); }

    // The request's columns; nullopt when no request has that code (or on error, then set).
    static std::optional<StoredReceipt> load(const Database& db, const QString& code,
                                             std::optional<DbError>* error = nullptr);
};

} // namespace vespo
