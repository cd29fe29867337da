#pragma once

#include <QString>

namespace vespo {

// "DebugList.txt" beside the program: one line per event, the file opened,
// appended and closed for each line, written only when the log is on.
// Passwords never reach it: the PWD part of a connection string is masked.
class DebugLog
{
  public:
    DebugLog() = default;
    DebugLog(const QString& path, bool enabled) : m_path(path), m_enabled(enabled) {}

    bool enabled() const { return m_enabled; }
    const QString& path() const { return m_path; }

    // Creates the file empty (truncating an old one) when the log is on.
    void reset() const;
    void write(const QString& line) const;

    static QString maskPasswords(const QString& text);

  private:
    QString m_path;
    bool m_enabled = false;
};

} // namespace vespo
