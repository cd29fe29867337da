#pragma once

#include <optional>

#include <QString>

#include "DbError.h"

namespace vespo {

class Database;

// The response header the clerk types in the workspace: the response date
// `tris(0)` and the response number `tris(1)`, as typed.
struct AnswerHeader
{
    QString date;
    QString number;
};

// Which of the request row's header columns a confirmation writes.
enum class HeaderColumns
{
    DateAndNumber,        // subject: DATA_RISPOSTA, DTRIS, NUMERO_PROGRESSIVO, NUMERO_TOTALE
    DateNumberAccounts,   // account: the same and ESISTONO_RAPPORTI "1"
    DateNumberOffAccount, // off-account transaction: the same and ESISTONO_OEXTRA "1"
};

// Writes the header columns to the request row of A_DATIGENERALI: DATA_RISPOSTA is
// the date as typed (Null when blank), DTRIS its yyyymmdd reordering (empty when
// blank), NUMERO_PROGRESSIVO the number, NUMERO_TOTALE "1". Runs inside the
// caller's transaction when one is open, so the entity row and the header are
// kept together. Sets *found to whether the request row exists (no row: nothing
// written, no error).
std::optional<DbError> writeAnswerHeader(Database& db, const QString& request, const AnswerHeader& header,
                                         HeaderColumns columns, bool* found = nullptr);

} // namespace vespo
