/*
 * Reads a backup file in large blocks and hands out each line as a view into the current block.
 * open checks for a UTF-8 byte-order mark, and rewind sets the reader back just past it. next
 * looks for a line feed in the unread part of the block. When none is found, fill moves the unread
 * rest to the front and reads more, which is why a view is only valid until the next call.
 */
#include "BackupReader.h"

#include <cstring>

#include "BackupFormat.h"

namespace vespo {

namespace {

// 262144 bytes are read per block.
constexpr qsizetype blockSize = 1 << 18;

} // namespace

bool BackupReader::open()
{
    if (!m_file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bom(BackupFormat::utf8Bom);
    m_unicode = m_file.peek(bom.size()) == bom;
    return rewind();
}

bool BackupReader::rewind()
{
    m_lineNumber = 0;
    m_failed = false;
    m_eof = false;
    m_block.clear();
    m_at = 0;
    // The byte-order mark is never part of a line, so reading and position both start after it.
    m_blockStart = m_unicode ? qint64(qstrlen(BackupFormat::utf8Bom)) : 0;
    return m_file.seek(m_blockStart);
}

bool BackupReader::fill()
{
    if (m_eof)
        return false;
    // The offset of the block moves forward by the bytes already consumed, so position() stays a
    // file offset after they are dropped.
    m_blockStart += m_at;
    m_block.remove(0, m_at);
    m_at = 0;
    const qsizetype kept = m_block.size();
    // A line longer than the block makes the block grow, once for that line.
    m_block.resize(kept + qMax(blockSize, kept));
    const qint64 read = m_file.read(m_block.data() + kept, m_block.size() - kept);
    // On a read error the bytes already held are kept, and next returns false from then on.
    if (read < 0) {
        m_block.resize(kept);
        m_failed = true;
        m_eof = true;
        return false;
    }
    m_block.resize(kept + read);
    if (read == 0)
        m_eof = true;
    return read > 0;
}

bool BackupReader::next(QByteArrayView* line)
{
    if (m_failed)
        return false;
    qsizetype searched = m_at;
    const char* end = nullptr;
    for (;;) {
        end = static_cast<const char*>(
            std::memchr(m_block.constData() + searched, '\n', size_t(m_block.size() - searched)));
        if (end)
            break;
        // The bytes already scanned are counted relative to the unread start, so after fill moves
        // them to offset 0 only the new bytes are scanned.
        searched = m_block.size() - m_at;
        if (!fill()) {
            // At the end of the file, leftover bytes without a line feed still form a final line.
            // Nothing left, or a read error, ends the reading.
            if (m_failed || m_at == m_block.size())
                return false;
            break; // the last line has no end
        }
        searched += m_at;
    }
    const char* start = m_block.constData() + m_at;
    const char* stop = end ? end : m_block.constData() + m_block.size();
    m_at = (end ? end + 1 : stop) - m_block.constData();
    // A CR before the LF is dropped, so CRLF and LF files give the same lines.
    if (stop > start && stop[-1] == '\r')
        --stop;
    ++m_lineNumber;
    *line = QByteArrayView(start, stop - start);
    return true;
}

bool BackupReader::next(QString* line)
{
    QByteArrayView bytes;
    if (!next(&bytes))
        return false;
    *line = m_unicode ? QString::fromUtf8(bytes) : BackupFormat::decode1252(bytes);
    return true;
}

} // namespace vespo
