/*
 * Implements the "print" command, which uses ReportPrinter to write a PDF file. The file holds
 * either the detail of one request named by its code, or the summary list of one state, optionally
 * limited to one operator. The arguments are checked first. The running Qt application must be a
 * QGuiApplication, since pages are drawn. On success one output row gives the file and its page
 * count.
 */
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include "Cli.h"
#include "Command.h"
#include "ListOptions.h"
#include "OperatorTable.h"
#include "ReportPrinter.h"
#include "SettingsStore.h"
#include "Startup.h"

namespace vespo {

namespace {

// "print": the detail of one request, or the summary list of one state, as a PDF file.
class PrintCommand : public Command
{
  public:
    QString name() const override { return QStringLiteral("print"); }
    QString synopsis() const override
    {
        return QStringLiteral("CODICE --pdf FILE | --elenco da-rispondere|risposte|chiuse [--operatore CF] "
                              "--pdf FILE");
    }
    QString summary() const override { return QStringLiteral("stampa in PDF un'indagine o un elenco"); }
    QStringList description() const override
    {
        return {
            QStringLiteral("stampa in PDF il dettaglio di un'indagine, o la lista sintetica di un elenco")};
    }
    QList<OptionParser::Option> options() const override
    {
        return {{QStringLiteral("pdf"), QStringLiteral("File PDF da scrivere."), QStringLiteral("FILE")},
                {QStringLiteral("elenco"), QStringLiteral("Lista sintetica dell'elenco."),
                 QStringLiteral("ELENCO")},
                {QStringLiteral("operatore"), QStringLiteral("Solo un operatore (con --elenco)."),
                 QStringLiteral("CF")}};
    }
    bool drawsPages() const override { return true; }

    int run(CommandContext& c) const override
    {
        const bool list = c.options.isSet(QStringLiteral("elenco"));
        const QString path = c.options.value(QStringLiteral("pdf"));
        // Two forms are accepted, both with a non-empty --pdf: --elenco with no argument, or
        // exactly one code without --elenco and without --operatore. For example, "print 12
        // --operatore X --pdf a.pdf" is refused.
        if (path.isEmpty() || c.arguments.size() != (list ? 0 : 1) ||
            (!list && c.options.isSet(QStringLiteral("operatore")))) {
            c.output.message(Cli::usageLine(*this));
            return Cli::Usage;
        }
        // qobject_cast gives null when the instance is only a QCoreApplication, so printing stops
        // here before any page is built.
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            c.output.message(
                QStringLiteral("La stampa richiede l'ambiente grafico di Qt (QGuiApplication)."));
            return Cli::Failed;
        }
        Database& db = *c.startup->database();
        const ReportPrinter printer(db, c.home, QDate::currentDate());
        ReportPrinter::Report report;
        if (list) {
            const QString listText = c.options.value(QStringLiteral("elenco"));
            // These are the same names as --stato, but with no default; "--elenco=" gives an empty
            // name and is refused.
            const auto state = ListOptions::stateNamed(listText);
            if (!state) {
                c.output.message(QStringLiteral("Elenco non valido: ") + listText +
                                 QStringLiteral(" (ammessi: da-rispondere, risposte, chiuse)"));
                return Cli::Usage;
            }
            SessionState session;
            session.current = *state;
            session.operatorCode = c.options.value(QStringLiteral("operatore")).trimmed();
            // The operator's name is read from the settings store only when a filter was given.
            if (!session.operatorCode.isEmpty())
                session.operatorName = SettingsStore(db).read(OperatorTable::type(), session.operatorCode);
            report = printer.summary(session);
        } else {
            const QString code = c.arguments.first();
            const ReportPrinter::Prepared prepared = printer.detail(code);
            // A read error is checked before an absent report, so the two cases give different
            // messages.
            if (prepared.error) {
                c.output.message(QStringLiteral("Errore nella lettura dell'indagine: ") +
                                 prepared.error->number + QLatin1Char(' ') + prepared.error->text);
                return Cli::Failed;
            }
            if (!prepared.report) {
                c.output.message(ReportPrinter::notFoundMessage(code));
                return Cli::Failed;
            }
            report = *prepared.report;
        }
        // Made absolute so that the output row names the full path.
        const QString file = QFileInfo(path).absoluteFilePath();
        int pages = 0;
        // writePdf fills pages, and on failure the error's number and text are shown.
        if (const auto error = printer.writePdf(report, file, &pages)) {
            c.output.message(QStringLiteral("Errore PDF - Numero ") + error->number + QLatin1Char(' ') +
                             error->text);
            return Cli::Failed;
        }
        c.output.row({QDir::toNativeSeparators(file), QString::number(pages) + QStringLiteral(" pagine")});
        c.output.flush();
        return Cli::Ok;
    }
};

} // namespace

std::unique_ptr<Command> printCommand()
{
    return std::make_unique<PrintCommand>();
}

} // namespace vespo
