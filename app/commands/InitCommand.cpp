/*
 * Registers the "init" command, which runs the Installer on the program folder and turns its
 * result into a message. When an installation is already present or the install fails, it returns
 * at once. In every other case it runs a full Startup with the bootstrap hooks and prints the
 * message only after that start-up succeeds.
 */
#include <QDate>
#include <QDir>

#include "Bootstrap.h"
#include "Cli.h"
#include "Command.h"
#include "ConsoleDialogs.h"
#include "Installer.h"
#include "Startup.h"

namespace vespo {

namespace {

// "init": a new installation in the program folder; what is missing of an existing
// one is created, what exists is kept. On a server database the start-up steps then bring its tables up to
// date.
class InitCommand : public Command
{
  public:
    QString name() const override { return QStringLiteral("init"); }
    QString synopsis() const override { return {}; }
    QString summary() const override
    {
        return QStringLiteral("crea o completa un'installazione nella cartella del programma");
    }
    QStringList description() const override
    {
        return {QStringLiteral("crea una nuova installazione nella cartella")};
    }
    // False because run builds its own Startup after installing; none is started for it
    // beforehand.
    bool needsStartup() const override { return false; }

    int run(CommandContext& c) const override
    {
        Installer installer(c.home, c.dialogs);
        const QString folder = QDir::toNativeSeparators(c.home);
        QString done;
        switch (installer.install()) {
        // An existing installation is left untouched and no start-up is run.
        case Installer::Result::AlreadyInstalled:
            c.output.line(QStringLiteral("Installazione già presente in ") + folder +
                          QStringLiteral(": nessuna modifica."));
            c.output.flush();
            return Cli::Ok;
        // A failed install returns before any start-up, with the installer's own message.
        case Installer::Result::Failed:
            c.output.message(installer.error());
            return Cli::Failed;
        case Installer::Result::Created:
            done = QStringLiteral("Installazione creata in ") + folder;
            break;
        case Installer::Result::Completed:
            // Only the completed case lists what the installer created, joined with commas.
            done = QStringLiteral("Installazione completata in ") + folder + QStringLiteral(": creati ") +
                   installer.created().join(QStringLiteral(", "));
            break;
        case Installer::Result::ServerCreated:
            done =
                QStringLiteral("Tabelle create nel database sul server; installazione pronta in ") + folder;
            break;
        case Installer::Result::ServerExisting:
            done = QStringLiteral("Database sul server già presente: aggiornato dai passi di avvio; "
                                  "installazione pronta in ") +
                   folder;
            break;
        }
        // For the created, completed and server cases the message waits until start-up succeeds. A
        // failed start-up prints no message and returns StartupFailed.
        Startup startup(c.home, c.dialogs, QDate::currentDate(), Bootstrap::hooks(c.dialogs));
        if (!startup.run())
            return Cli::StartupFailed;
        c.output.line(done);
        c.output.flush();
        return Cli::Ok;
    }
};

} // namespace

std::unique_ptr<Command> initCommand()
{
    return std::make_unique<InitCommand>();
}

} // namespace vespo
