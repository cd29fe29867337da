#pragma once

#include <QString>
#include <QStringList>

namespace vespo {

class Database;
class Dialogs;

// Lays out a new installation in a program folder: configuration in local mode,
// a database holding every table and column with the shipped code tables, the
// currency file, the attachments, report and help folders.
//
// A folder that holds part of an installation is completed: what is missing is
// created (an empty database file counts as missing) and what exists is kept. A
// configuration that start-up would refuse stops it with its own message.
//
// A folder whose configuration names a server database is completed likewise: the files beside the program
// that are missing are written, and the server database gets the tables and code tables when it holds none of
// them. A server database that already holds the tables is left to the upgrade steps.
class Installer
{
  public:
    enum class Result
    {
        Created,
        Completed, // part of the installation was there: created() names what was added
        AlreadyInstalled,
        ServerCreated,
        ServerExisting,
        Failed
    };

    // The dialogs show what goes wrong while connecting to a server database.
    Installer(QString home, Dialogs& dialogs) : m_home(std::move(home)), m_dialogs(dialogs) {}

    Result install();
    const QString& error() const { return m_error; }
    // What the last install() wrote, relative to the program folder.
    const QStringList& created() const { return m_created; }

    // Every table of the current version and the shipped code tables, with the
    // upgrade flags set: a database that no upgrade step has anything left to do in.
    static bool populate(Database& db, QString* error);

  private:
    Result installServer();
    bool fail(const QString& text);
    bool writeFile(const QString& relativePath, const QByteArray& content, bool keepExisting = false);
    bool writeProgramFiles(bool keepExisting);
    bool createDatabase(const QString& path);
    bool checkDatabase(const QString& path, bool* empty);

    QString m_home;
    Dialogs& m_dialogs;
    QString m_error;
    QStringList m_created;
};

} // namespace vespo
