/*
 * Turns a request or a request list into a PDF through HTML templates. detail() and summary()
 * prepare a Report: which template, what kind, and the top-level values. render() loads the
 * template and paints it with ReportPages; for lists it streams one rendered entry per request
 * from ReportData, then a tail with the total. writePdf() wraps render() in a QSaveFile and a 300
 * dpi QPdfWriter, so a failed print does not replace an existing file. Errors come back as a
 * number and a text; database errors keep their own number.
 */
#include "ReportPrinter.h"

#include <QDir>
#include <QPdfWriter>
#include <QSaveFile>

#include "ReportData.h"
#include "ReportPages.h"
#include "ReportTemplate.h"

namespace vespo {

namespace {

// A database error without a number is reported as "0", so the number is never empty.
ReportPrinter::Error fromDb(const DbError& error)
{
    return {error.number.isEmpty() ? QStringLiteral("0") : error.number, error.text};
}

QString listName(RequestState state)
{
    switch (state) {
    case RequestState::ToAnswer:
        return QStringLiteral("DA_ELABORARE");
    case RequestState::Answered:
        return QStringLiteral("GIA_ELABORATE");
    case RequestState::Closed:
        return QStringLiteral("DIAGNOSTICATE");
    }
    return {};
}

QString listHeading(RequestState state)
{
    switch (state) {
    case RequestState::ToAnswer:
        return QStringLiteral("Elenco sintetico delle indagini da elaborare");
    case RequestState::Answered:
        return QStringLiteral("Elenco sintetico delle indagini già elaborate");
    case RequestState::Closed:
        return QStringLiteral("Elenco sintetico delle indagini diagnosticate");
    }
    return {};
}

// Characters no file name may hold on the desktops the program runs on.
QString fileNamePart(QString text)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    for (QChar& c : text)
        if (forbidden.contains(c) || c.unicode() < 32)
            c = QLatin1Char('_');
    return text;
}

} // namespace

ReportPrinter::Prepared ReportPrinter::detail(const QString& code) const
{
    const ReportData data(m_db);
    std::optional<DbError> error;
    // The template follows the response state, which the request's own columns tell.
    auto values = data.detail(code, false, &error);
    // A database error comes back as the error; an unknown code gives an empty Prepared with
    // neither report nor error.
    if (error)
        return {std::nullopt, fromDb(*error)};
    if (!values)
        return {};
    Report report;
    report.kind = Report::Kind::Detail;
    report.code = code;
    // No DATA_RISPOSTA picks the request template. An answer with accounts or off-account
    // transactions flagged "1" needs the full answer, so the request is read again with it. Any
    // other answered request uses the template for a negative answer.
    if (values->value(QStringLiteral("DATA_RISPOSTA")).toString().isEmpty()) {
        report.templateName = QStringLiteral("V2RIC.html");
    } else if (values->value(QStringLiteral("ESISTONO_RAPPORTI")).toString() == QLatin1String("1") ||
               values->value(QStringLiteral("ESISTONO_OEXTRA")).toString() == QLatin1String("1")) {
        report.templateName = QStringLiteral("V2RISP.html");
        values = data.detail(code, true, &error);
        if (error)
            return {std::nullopt, fromDb(*error)};
        if (!values)
            return {};
    } else {
        report.templateName = QStringLiteral("V2RISN.html");
    }
    report.values = *values;
    report.values.insert(QStringLiteral("DATA_STAMPA"), m_printDate.toString(QStringLiteral("dd/MM/yyyy")));
    return {report, std::nullopt};
}

// Only the top-level values are built here; the list's entries are read from the database while
// render() paints them.
ReportPrinter::Report ReportPrinter::summary(const SessionState& list) const
{
    Report report;
    report.kind = Report::Kind::List;
    report.list = list;
    report.templateName = QStringLiteral("V2LISTA.html");
    report.values.insert(QStringLiteral("PTITOLO"),
                         ReportData::listTitle(list.current, list.operatorCode, list.operatorName));
    report.values.insert(QStringLiteral("PTIPOLISTA"), ReportData::listType(list.current));
    // Flags a template tests with a section, as Mustache compares nothing.
    report.values.insert(QStringLiteral("ELENCO_DA_ELABORARE"), list.current == RequestState::ToAnswer);
    report.values.insert(QStringLiteral("ELENCO_ELABORATE"), list.current == RequestState::Answered);
    report.values.insert(QStringLiteral("ELENCO_DIAGNOSTICATE"), list.current == RequestState::Closed);
    report.values.insert(QStringLiteral("DATA_STAMPA"), m_printDate.toString(QStringLiteral("dd/MM/yyyy")));
    return report;
}

std::optional<ReportPrinter::Error> ReportPrinter::render(const Report& report, QPagedPaintDevice& device,
                                                          int* pages) const
{
    QString templateError;
    // A template that cannot be loaded is reported as error "53" with the loader's text, before
    // any page is started.
    const auto tmpl = ReportTemplate::load(m_home, report.templateName, &templateError);
    if (!tmpl)
        return Error{QStringLiteral("53"), templateError};
    const bool detail = report.kind == Report::Kind::Detail;
    ReportPages output(device,
                       detail ? QStringLiteral("Indagine ") + report.code : listHeading(report.list.current),
                       QStringLiteral("Stampato il ") + m_printDate.toString(QStringLiteral("dd/MM/yyyy")));
    if (!output.begin())
        return Error{QStringLiteral("75"), QStringLiteral("Impossibile disegnare le pagine della stampa")};
    const QString style = tmpl->styleSheet();
    // The top part is painted once from the report's values; for a detail it is the whole report.
    output.add(tmpl->render(report.values), style);
    if (!detail && tmpl->hasEntries()) {
        int count = 0;
        const auto error = ReportData(m_db).listEntries(
            report.list,
            [&](const QVariantMap& entry) {
                // Each entry's keys replace the report's keys of the same name, so an entry value
                // wins over a top-level one.
                QVariantMap values = report.values;
                values.insert(entry);
                output.add(tmpl->renderEntry(values), style);
            },
            &count);
        // On a database error the pages painted so far are closed and the error is returned;
        // writePdf then discards the file.
        if (error) {
            output.finish();
            return fromDb(*error);
        }
        QVariantMap values = report.values;
        // TOTALE is the count of entries painted, as listEntries counted them.
        values.insert(QStringLiteral("TOTALE"), QString::number(count));
        output.add(tmpl->renderTail(values), style);
    }
    const int count = output.finish();
    if (pages)
        *pages = count;
    return std::nullopt;
}

std::optional<ReportPrinter::Error> ReportPrinter::writePdf(const Report& report, const QString& path,
                                                            int* pages) const
{
    const QString shown = QDir::toNativeSeparators(path);
    QSaveFile file(path);
    // Both the open error and the commit error carry the QSaveFile error code as the number and
    // the native path in the text.
    if (!file.open(QIODevice::WriteOnly))
        return Error{QString::number(file.error()), QStringLiteral("Impossibile scrivere il file ") + shown +
                                                        QStringLiteral(": ") + file.errorString()};
    {
        QPdfWriter writer(&file);
        // ReportPages converts points to pixels with this resolution, so at 300 dpi a point is 300
        // / 72 pixels.
        writer.setResolution(300);
        writer.setCreator(QStringLiteral("VESPO V2"));
        writer.setTitle(report.kind == Report::Kind::Detail ? QStringLiteral("Indagine ") + report.code
                                                            : listHeading(report.list.current));
        if (auto error = render(report, writer, pages)) {
            file.cancelWriting();
            return error;
        }
    }
    if (!file.commit())
        return Error{QString::number(file.error()), QStringLiteral("Impossibile scrivere il file ") + shown +
                                                        QStringLiteral(": ") + file.errorString()};
    return std::nullopt;
}

// A detail gives "INDAGINE_<code>.pdf" with unsafe characters replaced; a list gives
// "ELENCO_<list>_<yyyyMMdd>.pdf", dated by the print date.
QString ReportPrinter::pdfFileName(const Report& report) const
{
    if (report.kind == Report::Kind::Detail)
        return QStringLiteral("INDAGINE_") + fileNamePart(report.code) + QStringLiteral(".pdf");
    return QStringLiteral("ELENCO_") + listName(report.list.current) + QLatin1Char('_') +
           m_printDate.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".pdf");
}

// An empty setting gives the "PDF" folder under home. A relative setting is resolved against home,
// and an absolute one is kept as it is, with native separators turned into slashes.
QString ReportPrinter::pdfFolder(const RunSettings& settings)
{
    const QString configured = settings.config.pdfFolder;
    if (configured.isEmpty())
        return QDir(settings.home).filePath(QStringLiteral("PDF"));
    return QDir(settings.home).absoluteFilePath(QDir::fromNativeSeparators(configured));
}

} // namespace vespo
