/*
 * Registers the headless command that stores the transactions of one account of one subject of a
 * request, read from a spreadsheet, through TransactionImport. run first loads the account and the
 * answer subject from the database. It stops if the account is missing, and otherwise fills the
 * import context from what it found. It then reads the sheet and stores it only when the read
 * succeeded. A log built from the read and store results is written whether or not they worked.
 * The exit status is Ok only when nothing failed, no row was refused and the log was written.
 */
#include <QDate>
#include <QDir>
#include <QFileInfo>

#include "AccountRepository.h"
#include "AnswerSubjectRepository.h"
#include "Cli.h"
#include "CodeLookup.h"
#include "Command.h"
#include "Startup.h"
#include "TransactionImport.h"

namespace vespo {

namespace {

// "import-transactions": the transactions of an account from a spreadsheet, as the
// import screen stores them, with the subject's own name as the executor of the
// rows that give none. Refused rows are listed and the others imported.
class ImportTransactionsCommand : public Command
{
  public:
    QString name() const override { return QStringLiteral("import-transactions"); }
    QString synopsis() const override
    {
        return QStringLiteral("[--sostituisci] CODICE CF PIVA RAPPORTO FILE");
    }
    QString summary() const override
    {
        return QStringLiteral("importa le operazioni di un rapporto da un foglio di calcolo");
    }
    QStringList description() const override
    {
        return {QStringLiteral("importa le operazioni del rapporto da un foglio .xls, .xlsx, .ods o .csv;"),
                QStringLiteral("un CF o una PIVA vuoti si scrivono \"\"; con --sostituisci le operazioni"),
                QStringLiteral("del rapporto vengono sostituite")};
    }
    QList<OptionParser::Option> options() const override
    {
        return {{QStringLiteral("sostituisci"),
                 QStringLiteral("Sostituisce le operazioni del rapporto invece di aggiungerle."),
                 {}}};
    }

    int run(CommandContext& c) const override
    {
        // Exactly five positional arguments are required, so an empty CF or PIVA must still be
        // passed as "" to keep the later ones in place.
        if (c.arguments.size() != 5) {
            c.output.message(Cli::usageLine(*this));
            return Cli::Usage;
        }
        Database& db = *c.startup->database();
        TransactionImport::Context context;
        context.request = c.arguments[0];
        context.fiscalCode = c.arguments[1];
        context.vatNumber = c.arguments[2];
        context.account = c.arguments[3];
        // Made absolute before reading, so the error message at the end names the full path.
        const QString file = QFileInfo(c.arguments[4]).absoluteFilePath();

        // One key identifies both the account and the answer subject. Because both are loaded
        // before the file is opened, an unknown account stops the run without reading the sheet or
        // writing a log.
        const SubjectKey subjectKey{context.request, context.fiscalCode, context.vatNumber};
        const auto account = AccountRepository(db).load({subjectKey, context.account});
        const auto subject = AnswerSubjectRepository(db).load(subjectKey);
        if (!account.ok() || !subject.ok()) {
            // When both loads fail, the account's error is the one shown.
            c.output.message((account.error ? account.error : subject.error)->describe());
            return Cli::Failed;
        }
        // A missing account is a failure. A missing subject is not: the executor fields then stay
        // empty.
        if (!account.value) {
            c.output.message(QStringLiteral("Rapporto ") + context.account +
                             QStringLiteral(" del soggetto non trovato nell'indagine ") + context.request);
            return Cli::Failed;
        }
        // The description of the account's kind comes from the Rap code table and goes into the
        // import context.
        context.accountDescription = CodeLookup(db).description(CodeLookup::Table::Rap, account.value->kind);
        // The subject's fiscal code and name become the executor given to rows that name none.
        if (subject.value) {
            context.executorFiscalCode = subject.value->fiscalCode;
            context.executorFirstName = subject.value->firstName;
            context.executorSurname = subject.value->surname;
        }

        TransactionImport import(db, context);
        const TransactionImport::Sheet sheet = import.read(file);
        // This stays empty when the sheet could not be read. The log still receives it, and the
        // code below dereferences it only after sheet.ok() has been checked.
        std::optional<TransactionImport::Result> result;
        if (sheet.ok())
            result = import.store(sheet, c.options.isSet(QStringLiteral("sostituisci"))
                                             ? TransactionImport::Mode::Replace
                                             : TransactionImport::Mode::Add);
        // The log is written even for an unreadable sheet. A failure to write it is only reported
        // after the import messages and does not stop them.
        const QString logPath = TransactionImport::logPath(c.startup->settings().home, context.request);
        const QString logError = TransactionImport::writeLog(
            logPath, import.log(sheet, result, sheet.error, QDate::currentDate()));

        // Refused rows are listed before the outcome line, whatever that outcome is.
        for (const auto& refusal : sheet.refused)
            c.output.line(TransactionImport::refusalLine(refusal) + QStringLiteral(" (scartata)"));
        if (!sheet.ok())
            c.output.message(QDir::toNativeSeparators(file) + QStringLiteral(": ") + sheet.error);
        else if (result->error)
            c.output.message(QStringLiteral("Nessuna operazione importata: ") + result->error->describe());
        else
            c.output.line(QStringLiteral("Operazioni importate: ") + QString::number(result->stored) +
                          QStringLiteral(", righe scartate: ") + QString::number(sheet.refused.size()));
        if (!logError.isEmpty())
            c.output.message(QStringLiteral("Impossibile scrivere il log ") + logPath + QStringLiteral(": ") +
                             logError);
        c.output.flush();
        // Refused rows make the run Failed even though the other rows were stored. For example, a
        // sheet with one refused row imports the rest but exits Failed.
        return sheet.ok() && !result->error && sheet.refused.isEmpty() && logError.isEmpty() ? Cli::Ok
                                                                                             : Cli::Failed;
    }
};

} // namespace

std::unique_ptr<Command> importTransactionsCommand()
{
    return std::make_unique<ImportTransactionsCommand>();
}

} // namespace vespo
