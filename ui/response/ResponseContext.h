#pragma once

#include <functional>

#include <QString>

#include "AnswerHeader.h"
#include "EntryFields.h"

namespace vespo {

class Database;
class Dialogs;
class ErrorBar;
struct RunSettings;

// What the response workspace keeps while it is open: the request being answered
// and the rows selected in its lists. All text, as the lists show it.
struct ResponseSelection
{
    QString request;     // CODICE_UNIVOCO of the request being answered
    QString requestType; // its type (`ADG14`): "4" asks for further documentation

    QString subjectFiscalCode; // CF of the subject selected in LVRsog; empty: none
    QString subjectVatNumber;  // PIVA of the same subject
    QString account;           // NUMERO_RAPPORTO selected in LVRrap; empty: none

    // The number of the row just saved on the numbered tabs, used once by the next
    // list reload to select that row; 0 when none is pending.
    int reselectTransaction = 0;
    int reselectLink = 0;
    int reselectOffAccount = 0;

    bool hasSubject() const { return !subjectFiscalCode.isEmpty() || !subjectVatNumber.isEmpty(); }
    bool hasAccount() const { return !account.isEmpty(); }
    void clearSubject()
    {
        subjectFiscalCode.clear();
        subjectVatNumber.clear();
        account.clear();
    }
};

// What the entity tabs share, owned by the workspace FRIS: the database, the
// dialogs, the error bar, the selection, the bound entry fields of every tab (the
// field rules read the subject's fields from the transaction tabs), and the
// response header fields tris(0), tris(1) as typed.
struct ResponseContext
{
    Database& db;
    Dialogs& dialogs;
    ErrorBar& errors;
    const RunSettings& settings;
    ResponseSelection& selection;
    EntryFields& fields;
    std::function<AnswerHeader()> header;
};

} // namespace vespo
