#pragma once

#include <QString>

#include "AnswerSubject.h"
#include "Movement.h"

namespace vespo {

// One off-account transaction of an answer subject (B_OEXTRA), numbered by PROG_OPX
// over the whole request. It is saved and deleted by its subject's key and number,
// and read by request and number, which the numbering keeps unique.
struct OffAccountTransaction : Movement
{
    QString request;    // CODICE_UNIVOCO
    QString fiscalCode; // CF of the subject
    QString vatNumber;  // PIVA of the subject

    OffAccountTransaction() { extraAccountCode = QStringLiteral("0"); }

    bool operator==(const OffAccountTransaction&) const = default;

    SubjectKey subject() const { return {request, fiscalCode, vatNumber}; }

    static QString table() { return QStringLiteral("B_OEXTRA"); }

    template <typename Self, typename Column> static void forEachColumn(Self& t, Column&& column)
    {
        column(QStringLiteral("CODICE_UNIVOCO"), t.request);
        column(QStringLiteral("CF"), t.fiscalCode);
        column(QStringLiteral("PIVA"), t.vatNumber);
        Movement::forEachMovementColumn(t, QStringLiteral("PROG_OPX"), column);
    }
};

} // namespace vespo
