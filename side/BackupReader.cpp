#include "BackupReader.h"

#include "BackupFormat.h"

namespace vespo {

bool BackupReader::open()
{
    if (!m_file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bom(BackupFormat::utf8Bom);
    m_unicode = m_file.peek(bom.size()) == bom;
    if (m_unicode)
        m_file.seek(bom.size());
    return true;
}

bool BackupReader::rewind()
{
    m_lineNumber = 0;
    m_failed = false;
    return m_file.seek(m_unicode ? qint64(qstrlen(BackupFormat::utf8Bom)) : 0);
}

bool BackupReader::next(QString* line)
{
    if (m_file.atEnd())
        return false;
    m_bytes = m_file.readLine();
    if (m_bytes.isEmpty() && m_file.error() != QFileDevice::NoError) {
        m_failed = true;
        return false;
    }
    ++m_lineNumber;
    qsizetype size = m_bytes.size();
    if (size > 0 && m_bytes[size - 1] == '\n')
        --size;
    if (size > 0 && m_bytes[size - 1] == '\r')
        --size;
    const QByteArrayView bytes(m_bytes.constData(), size);
    *line = m_unicode ? QString::fromUtf8(bytes) : BackupFormat::decode1252(bytes);
    return true;
}

} // namespace vespo
