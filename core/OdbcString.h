#pragma once

#include <QString>

namespace vespo {

// Connection strings as Qt's ODBC driver takes them. The driver puts "DSN=" before
// a string that names neither a driver nor a server, so a data-source string is
// passed as "NAME;UID=..;PWD=..", and values holding ';' or braces go in braces.
class OdbcString
{
  public:
    // A configured string ("dsn=NAME; UID=..; PWD=.." or one with DRIVER= or
    // SERVER=) in the form the driver takes: a leading "dsn=" dropped.
    static QString adapted(QString connection);
    // A value inside a connection string: braces keep ';' and blanks intact.
    static QString value(const QString& value);
    // "NAME;UID=..;PWD=.." for a data source and its credentials.
    static QString dataSource(const QString& name, const QString& user, const QString& password);
};

} // namespace vespo
