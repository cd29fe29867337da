/*
 * Provides the codici command. It reads a COD;DES text file, parses it into rows for the named
 * table and replaces that table's rows in the database. Each stage that fails prints its own
 * message and exits with 1. The database is touched only after the whole file has parsed.
 */
#include <QFileInfo>

#include "Cli.h"
#include "CodeTableLoader.h"
#include "Command.h"
#include "Startup.h"
#include "TextFile.h"

namespace vespo {

namespace {

// "codici": replaces the rows of a code table with those of a COD;DES file, in one
// transaction; a malformed line is named and nothing changes.
class CodesCommand : public Command
{
  public:
    QString name() const override { return QStringLiteral("codici"); }
    QString synopsis() const override { return QStringLiteral("TABELLA FILE"); }
    QString summary() const override { return QStringLiteral("carica una tabella di codici da un file"); }
    QStringList description() const override
    {
        return {QStringLiteral("carica una tabella di codici da un file COD;DES")};
    }

    int run(CommandContext& c) const override
    {
        const QStringList& arguments = c.arguments;
        // Exactly two arguments, the table and then the file; otherwise the usage line is shown
        // and the exit code is 2.
        if (arguments.size() != 2) {
            c.output.message(Cli::usageLine(*this));
            return Cli::Usage;
        }
        // The table name is upper-cased, so "abc" and "ABC" name the same table in the parse, the
        // replace and the messages.
        const QString table = arguments[0].toUpper();
        const auto text = TextFile::read(arguments[1]);
        // An empty result means the file could not be read; the message shows the path exactly as
        // it was given.
        if (!text) {
            c.output.message(QStringLiteral("File non leggibile: ") + arguments[1]);
            return Cli::Failed;
        }
        QString error;
        // A null result leaves the reason in error; it is printed after the file's name without
        // its folders.
        const auto rows = CodeTableLoader::parse(table, *text, &error);
        if (!rows) {
            c.output.message(QFileInfo(arguments[1]).fileName() + QStringLiteral(": ") + error);
            return Cli::Failed;
        }
        // replace returns an error object only on failure, and its describe text follows the
        // table's name.
        if (auto dbError = CodeTableLoader::replace(*c.startup->database(), table, *rows)) {
            c.output.message(table + QStringLiteral(": ") + dbError->describe());
            return Cli::Failed;
        }
        // The count is the number of parsed rows; for example, 40 rows print "ABC: 40 righe
        // caricate.".
        c.output.line(table + QStringLiteral(": ") + QString::number(rows->size()) +
                      QStringLiteral(" righe caricate."));
        c.output.flush();
        return Cli::Ok;
    }
};

} // namespace

std::unique_ptr<Command> codesCommand()
{
    return std::make_unique<CodesCommand>();
}

} // namespace vespo
