#pragma once

#include <optional>

#include <QDate>
#include <QString>
#include <QVariantMap>

#include "Database.h"
#include "RunSettings.h"
#include "SessionState.h"

class QPagedPaintDevice;

namespace vespo {

// The reports of the print screen and of "vespo print": the detail of one request
// (with its answer, if there is one) and the summary list of one state, from the
// templates of the folder "stampe", onto a printer's pages or into a PDF file.
class ReportPrinter
{
  public:
    // What went wrong, as "Errore PDF - Numero <number> <text>" shows it.
    struct Error
    {
        QString number;
        QString text;
    };

    struct Report
    {
        enum class Kind
        {
            Detail,
            List
        };
        Kind kind = Kind::Detail;
        QString code;      // the request of a detail
        SessionState list; // the state and operator of a list
        QString templateName;
        QVariantMap values; // of a detail all of them, of a list its parameters
    };

    // A prepared detail; neither report nor error: the code names no request.
    struct Prepared
    {
        std::optional<Report> report;
        std::optional<Error> error;
    };

    // printDate: the date in every page's header.
    ReportPrinter(Database& db, QString home, QDate printDate)
        : m_db(db), m_home(std::move(home)), m_printDate(printDate)
    {
    }

    // The detail of the request: "V2RIC.html" without a response, "V2RISP.html" with
    // accounts or off-account transactions, else "V2RISN.html"; "P1" its kind.
    Prepared detail(const QString& code) const;
    // The summary list of the state and operator of `list` ("V2LISTA.html"), with
    // "PTITOLO" and "PTIPOLISTA"; one entry per request.
    Report summary(const SessionState& list) const;

    // Paints the report's pages; the number of pages in *pages.
    std::optional<Error> render(const Report& report, QPagedPaintDevice& device, int* pages = nullptr) const;
    // Writes the report as a PDF file, replacing one of that name; a failure leaves
    // no file of that name behind.
    std::optional<Error> writePdf(const Report& report, const QString& path, int* pages = nullptr) const;

    // "INDAGINE_<code>.pdf", or "ELENCO_<list>_<yyyymmdd>.pdf" for a list.
    QString pdfFileName(const Report& report) const;
    // [opzioni] Cartella_PDF (relative to the program folder), or the folder PDF of the program folder.
    static QString pdfFolder(const RunSettings& settings);

    static QString notFoundMessage(const QString& code)
    {
        return QStringLiteral("L'indagine ") + code + QStringLiteral(" non esiste: nessuna stampa.");
    }

  private:
    Database& m_db;
    QString m_home;
    QDate m_printDate;
};

} // namespace vespo
