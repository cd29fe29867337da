#pragma once

#include <QFile>
#include <QString>

namespace vespo {

// Reads a ".V2D" file line by line: Windows-1252, or UTF-8 when it starts with a
// byte-order mark; CRLF or LF line ends.
class BackupReader
{
  public:
    explicit BackupReader(const QString& path) : m_file(path) {}

    // False with errorString() when the file cannot be opened.
    bool open();
    // Back to the first line. The file stays open: replaced under its name meanwhile
    // (the safety backup of a restore from that very file), it is still read as it was.
    bool rewind();
    QString errorString() const { return m_file.errorString(); }
    bool unicode() const { return m_unicode; }

    // The next line without its end; false at the end of the file or on a read error.
    bool next(QString* line);
    bool failed() const { return m_failed; }
    qint64 lineNumber() const { return m_lineNumber; }
    qint64 position() const { return m_file.pos(); }
    qint64 size() const { return m_file.size(); }

  private:
    QFile m_file;
    QByteArray m_bytes;
    bool m_unicode = false;
    bool m_failed = false;
    qint64 m_lineNumber = 0;
};

} // namespace vespo
