#pragma once

#include <QString>

namespace vespo {

// The file commands of the attachments (create a folder, copy, delete), run
// directly on the file system. Each command is waited for and followed by the
// same short pause the old command-window runner made, so the screen repaints and
// a network share settles before the list is read again. A failure is returned as
// a description, never ignored.
class FileCommands
{
  public:
    explicit FileCommands(int settleMilliseconds = 500) : m_settle(settleMilliseconds) {}

    // Creates the folder with its missing parents; an existing folder is no error.
    QString makeFolder(const QString& path) const;
    // Copies source over target ("COPY /Y"): the target is replaced only by a
    // complete copy, so a failing copy never leaves half a file.
    QString copy(const QString& source, const QString& target) const;
    QString remove(const QString& path) const;

  private:
    void settle() const;

    int m_settle;
};

} // namespace vespo
