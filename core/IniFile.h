#pragma once

#include <QHash>
#include <QString>

namespace vespo {

// Reads an INI file the way the configuration has always been read on Windows:
// sections in brackets, one key=value per line, section and key names compared
// without case, the first occurrence wins, the value trimmed and freed of one pair
// of surrounding quotes, no inline comments (connection strings hold ';') and no
// line-length limit. A missing file, section or key reads as empty text.
//
// inih (the maintained C library on Debian) was tried first: its build cuts lines
// at 200 characters and joins indented lines to the previous value, so a
// 300-character connection string cannot be read with it.
class IniFile
{
  public:
    IniFile() = default;
    explicit IniFile(const QString& path);

    // A configuration is a few hundred bytes: a larger file (or a link to a device
    // that never ends) is refused after this many bytes, without being read further.
    static constexpr qint64 maxBytes = 1024 * 1024;

    bool exists() const { return m_exists; }
    // Why an existing file could not be read (too large, unreadable); empty when it was read.
    const QString& error() const { return m_error; }
    QString value(const QString& section, const QString& key) const;

    // The value cut to its first n characters, then trimmed when asked.
    QString value(const QString& section, const QString& key, int n, bool trimmed) const;

    static IniFile fromText(const QString& text);

  private:
    void parse(const QString& text);

    bool m_exists = false;
    QString m_error;
    QHash<QString, QString> m_values; // "section\nkey" in lower case
};

} // namespace vespo
