#pragma once

#include <memory>

#include <QString>

class QFile;

namespace vespo {

// "DebugList.txt" beside the program: one line per event, written only when the
// log is on. The file is opened at the first line and stays open for the run
// (shared by the copies of the log), each line flushed as it is written, so the
// file is complete up to the last line also when the program is killed.
// Passwords never reach it: the PWD part of a connection string is masked.
class DebugLog
{
  public:
    DebugLog() = default;
    DebugLog(const QString& path, bool enabled);

    bool enabled() const { return m_enabled; }
    const QString& path() const { return m_path; }

    // Creates the file empty (truncating an old one) when the log is on.
    void reset() const;
    void write(const QString& line) const;

    static QString maskPasswords(const QString& text);

  private:
    QString m_path;
    bool m_enabled = false;
    std::shared_ptr<QFile> m_file;
};

} // namespace vespo
