#pragma once

#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "Schema.h"

namespace vespo {

// The text rules of the ".V2D" backup files: one line per row, "¦TABLE¦v1¦v2...",
// Windows-1252 with CRLF, Null as empty text, amounts as "#########.##" with a
// decimal comma, dates in the Italian short forms the earlier versions wrote. The
// forms are fixed here and never taken from the machine's locale.
class BackupFormat
{
  public:
    static constexpr char16_t separator = u'\u00A6'; // "¦", byte 0xA6 in the code page
    // Starts an escape inside a value: DLE, a control character that neither typed
    // text nor a request file can hold, so the earlier versions' files never contain it.
    static constexpr char16_t escape = u'\u0010';
    static constexpr char utf8Bom[] = "\xEF\xBB\xBF";

    // A file is a backup when characters 2 to 7 of its first line are "A_DATI".
    static bool isBackupFirstLine(const QString& line);
    // The first line of a backup of an archive without requests: it carries the
    // mark, holds no row, and an earlier version's restore only logs it.
    static QString emptyArchiveLine();
    static QString emptyArchiveTable() { return QStringLiteral("A_DATI_NESSUNA_INDAGINE"); }
    static QString extension() { return QStringLiteral(".V2D"); }
    static QString dialogFilter() { return QStringLiteral("BackUp VespoV2 (*.V2D)"); }

    // 1234.5 -> "1234,5", 100 -> "100,", 0.25 -> ",25", 0 -> ",", rounded to two decimals.
    static QString formatDouble(double value);
    // The same forms back, a lone comma as 0; also "1.234,5" and a plain integer.
    static std::optional<double> parseDouble(const QString& text);
    // The same from the bytes of a line; ASCII digits, a sign and a comma are read
    // without building text.
    static std::optional<double> parseDouble(QByteArrayView text);

    // "dd/mm/yyyy", "dd/mm/yyyy h.mm.ss", "h.mm.ss" on the zero day, "0.00.00" for the zero date.
    static QString formatDate(const QDateTime& value);
    // Those forms back (the time also with colons); an invalid QDateTime for other text.
    static QDateTime parseDate(QStringView text);

    // The text of a column value as a line holds it: Null empty, escapes applied.
    // A date read as text ("yyyy-MM-dd HH:mm:ss", as SQLite keeps it) is turned
    // into the same form without building a date.
    static QString formatValue(const QVariant& value, ColumnType type);
    // The same, appended to a line in UTF-8 or in the code page; false (and nothing
    // appended) when the code page lacks one of its characters.
    static bool appendValue(QByteArray& out, const QVariant& value, ColumnType type, bool unicode);

    // The separator, CR, LF and the escape character itself become two characters.
    static QString escaped(const QString& value);
    static QString unescaped(const QString& value);

    // Windows-1252, the five unassigned bytes kept as the control characters of the
    // same number. append1252 returns false on a character the code page lacks.
    static bool append1252(QByteArray& out, QStringView text);
    static QString decode1252(QByteArrayView bytes);
};

} // namespace vespo
