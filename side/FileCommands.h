#pragma once

#include <QString>

namespace vespo {

// The file commands of the attachments (create a folder, copy, delete), run
// directly on the file system. Each one has finished when it returns (a copy is
// complete and in place), so nothing waits after it. A failure is returned as a
// description, never ignored.
class FileCommands
{
  public:
    // Creates the folder, with its missing parents unless told not to (then a
    // missing parent is an error); an existing folder is no error.
    QString makeFolder(const QString& path, bool withParents = true) const;
    // Copies source over target ("COPY /Y"): the target is replaced only by a
    // complete copy, so a failing copy never leaves half a file.
    QString copy(const QString& source, const QString& target) const;
    QString remove(const QString& path) const;
};

} // namespace vespo
