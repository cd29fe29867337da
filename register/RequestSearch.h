#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QStringList>
#include <QVariantList>

#include "Database.h"
#include "ReportTable.h"

namespace vespo {

// Finds requests in every state: by request code (any part of it), and by the
// beginning of the protocol, the requesting structure's code or name, or the fiscal
// code, VAT number, surname or company name of a requested (A_SOGGETTI) or
// answered (B_SOGGETTI) subject; case is ignored. Each look-up reads an index.
class RequestSearch
{
  public:
    struct Statement
    {
        QString sql;
        QVariantList params;
    };

    // Empty sql when the text is blank.
    static Statement build(const Dialect& dialect, const QString& text);
    // Turns the answer date and the receipt outcome into the column "Stato".
    static ReportTable::Shaper shaper();
    static QString stateText(const QString& answerDate, const QString& outcome);
    static QString title(const QString& text, int rowCount);

    // The rows found, handed over one at a time, the titles first.
    static std::optional<DbError> stream(const Database& db, const QString& text,
                                         const std::function<void(const QStringList& titles)>& start,
                                         const std::function<void(const QStringList& row)>& row);
};

} // namespace vespo
