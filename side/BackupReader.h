#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

namespace vespo {

// Reads a ".V2D" file line by line: Windows-1252, or UTF-8 when it starts with a
// byte-order mark; CRLF or LF line ends. The file is read in large blocks and each
// line is given as a view into the block, so a line costs no copy of its own.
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

    // The next line without its end, as bytes valid until the next call; false at
    // the end of the file or on a read error.
    bool next(QByteArrayView* line);
    // The same, decoded.
    bool next(QString* line);
    bool failed() const { return m_failed; }
    qint64 lineNumber() const { return m_lineNumber; }
    // Bytes of the file consumed so far.
    qint64 position() const { return m_blockStart + m_at; }
    qint64 size() const { return m_file.size(); }

  private:
    // Moves the unread rest to the front of the block and reads more after it;
    // false when nothing more could be read.
    bool fill();

    QFile m_file;
    QByteArray m_block;
    qsizetype m_at = 0;       // first unread byte in the block
    qint64 m_blockStart = 0;  // file offset of the block's first byte
    bool m_eof = false;
    bool m_unicode = false;
    bool m_failed = false;
    qint64 m_lineNumber = 0;
};

} // namespace vespo
