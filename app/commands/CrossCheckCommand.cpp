/*
 * Provides the cross-check command. It selects requests with the shared list options and collects
 * each row's request code, then runs RegistryCheck over those codes against the configured
 * registry source. Each result row is written as soon as it is checked, followed by four total
 * rows. Problems go to standard error.
 */
#include "Cli.h"
#include "Command.h"
#include "ListOptions.h"
#include "RegistryCheck.h"
#include "RequestListQuery.h"
#include "Startup.h"

namespace vespo {

namespace {

// "cross-check": the registry cross-check over the rows of a request list, one line
// per request ("OK" a customer, "RN" a negative answer is enough) and the counts.
class CrossCheckCommand : public Command
{
  public:
    QString name() const override { return QStringLiteral("cross-check"); }
    QString synopsis() const override { return ListOptions::synopsis(); }
    QString summary() const override
    {
        return QStringLiteral("controlla i soggetti delle indagini nell'anagrafe clienti");
    }
    QStringList description() const override
    {
        return {QStringLiteral("controlla nell'anagrafe clienti i soggetti delle indagini in elenco"),
                QStringLiteral("(OK cliente, RN risposta negativa)")};
    }
    QList<OptionParser::Option> options() const override { return ListOptions::options(); }

    int run(CommandContext& c) const override
    {
        QString problem;
        // Invalid list options are a usage error, exit code 2, with the reason from ListOptions.
        const auto list = ListOptions::state(c.options, &problem);
        if (!list) {
            c.output.message(problem);
            return Cli::Usage;
        }
        Database& db = *c.startup->database();
        // The registry source is loaded from the configuration and the stored settings. No source
        // with an empty problem means it is not configured, and the fixed hint is shown instead.
        const auto loaded = RegistrySource::load(c.startup->settings().config, SettingsStore(db));
        if (!loaded.source) {
            c.output.message(
                !loaded.problem.isEmpty()
                    ? loaded.problem
                    : QStringLiteral("Controllo Anagrafiche non configurato: configurarlo dal menu "
                                     "Funzioni, \"Configura Controllo Anagrafiche TARSEL\", oppure "
                                     "con la chiave PC=E e le chiavi PCODBC, PCANA, PCCF, PCPIVA "
                                     "della sezione opzioni."));
            return Cli::Failed;
        }

        // The request codes of the list's rows, as the screen shows them.
        QStringList codes;
        // The column is found from the titles in the start callback, before any rows arrive.
        // Without a "Codice" title it stays -1, and value(-1) then gives an empty string for every
        // row.
        int codeColumn = -1;
        const auto start = [&](const QStringList& titles) {
            codeColumn = int(titles.indexOf(QStringLiteral("Codice")));
        };
        const auto row = [&](const QStringList& values) { codes << values.value(codeColumn); };
        // stream returns an error only on failure; all the codes are collected before the check
        // begins.
        if (auto error = RequestListQuery::stream(db, *list, start, row)) {
            c.output.message(QStringLiteral("Errore nella lettura delle indagini: ") + error->describe());
            return Cli::Failed;
        }

        RegistryCheck check(db, *loaded.source);
        // Each item becomes a tab row: "OK" and the code when it is found, "RN" and the code
        // otherwise.
        const auto result = check.run(codes, [&](const RegistryCheck::Item& item) {
            c.output.row({item.found ? QStringLiteral("OK") : QStringLiteral("RN"), item.code});
        });
        // Flushed before a possible error message, so the rows already checked come first.
        c.output.flush();
        if (result.error) {
            c.output.message(
                QString(check.errorMessage(*result.error)).replace(QLatin1Char('\r'), QLatin1Char('\n')));
            return Cli::Failed;
        }
        // The totals come only after a check without errors, as four label and number rows.
        c.output.row({QStringLiteral("Totale Indagini Controllate"), QString::number(result.total)});
        c.output.row({QStringLiteral("Soggetti TROVATI"), QString::number(result.found)});
        c.output.row({QStringLiteral("Soggetti NON TROVATI"), QString::number(result.notFound)});
        c.output.row({QStringLiteral("di cui senza Codice Fiscale / Partita IVA"),
                      QString::number(result.withoutCodes)});
        c.output.flush();
        return Cli::Ok;
    }
};

} // namespace

std::unique_ptr<Command> crossCheckCommand()
{
    return std::make_unique<CrossCheckCommand>();
}

} // namespace vespo
