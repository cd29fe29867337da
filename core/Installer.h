#pragma once

#include <QString>

namespace vespo {

class Database;
class Dialogs;

// Lays out a new installation in a program folder: configuration in local mode,
// a database holding every table and column with the shipped code tables, the
// currency file, the attachments, report and help folders.
//
// A folder whose configuration already names a server database is completed
// instead: the files beside the program that are missing are written, and the
// server database gets the tables and code tables when it holds none of them. A
// server database that already holds the tables is left to the upgrade steps.
class Installer
{
  public:
    enum class Result
    {
        Created,
        AlreadyInstalled,
        ServerCreated,
        ServerExisting,
        Failed
    };

    // The dialogs show what goes wrong while connecting to a server database.
    Installer(QString home, Dialogs& dialogs) : m_home(std::move(home)), m_dialogs(dialogs) {}

    Result install();
    const QString& error() const { return m_error; }

    // Every table of the current version and the shipped code tables, with the
    // upgrade flags set: a database that no upgrade step has anything left to do in.
    static bool populate(Database& db, QString* error);

  private:
    Result installServer();
    bool fail(const QString& text);
    bool writeFile(const QString& relativePath, const QByteArray& content, bool keepExisting = false);
    bool writeProgramFiles(bool keepExisting);
    bool createDatabase(const QString& path);

    QString m_home;
    Dialogs& m_dialogs;
    QString m_error;
};

} // namespace vespo
