/*
 * Prepares connection strings for Qt's ODBC driver. adapted cleans a configured string, value
 * wraps a single value in braces when needed, and dataSource builds a data-source string from a
 * name and credentials through value.
 */
#include "OdbcString.h"

namespace vespo {

QString OdbcString::adapted(QString connection)
{
    connection = connection.trimmed();
    // "dsn=VESPOV2; UID=x" becomes "VESPOV2; UID=x", while a string with DRIVER= or SERVER=
    // anywhere in it stays whole.
    if (connection.startsWith(QLatin1String("dsn="), Qt::CaseInsensitive) &&
        !connection.contains(QLatin1String("DRIVER="), Qt::CaseInsensitive) &&
        !connection.contains(QLatin1String("SERVER="), Qt::CaseInsensitive))
        connection = connection.mid(4);
    return connection;
}

QString OdbcString::value(const QString& value)
{
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('{')) &&
        !value.contains(QLatin1Char('}')) && value.trimmed() == value)
        return value;
    // Closing braces inside are doubled, so "a}b" becomes "{a}}b}".
    return QLatin1Char('{') + QString(value).replace(QLatin1Char('}'), QLatin1String("}}")) +
           QLatin1Char('}');
}

QString OdbcString::dataSource(const QString& name, const QString& user, const QString& password)
{
    return name + QStringLiteral(";UID=") + value(user) + QStringLiteral(";PWD=") + value(password);
}

} // namespace vespo
