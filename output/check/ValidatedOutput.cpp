/*
 * Gathers written bytes into pieces of pieceSize and passes each full piece to both the target and
 * the schema stream. finish() passes on the last partial piece and returns the stream's verdict.
 */
#include "ValidatedOutput.h"

namespace vespo {

ValidatedOutput::ValidatedOutput(QIODevice& target) : m_target(target)
{
    m_piece.reserve(pieceSize);
    // Unbuffered, so every write reaches writeData at once.
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

bool ValidatedOutput::passPiece()
{
    if (m_piece.isEmpty())
        return true;
    const bool written = m_target.write(m_piece) == m_piece.size();
    m_schema.feed(m_piece.constData(), int(m_piece.size()));
    m_piece.resize(0); // the room stays for the next piece
    return written;
}

qint64 ValidatedOutput::writeData(const char* data, qint64 size)
{
    m_piece.append(data, size);
    if (m_piece.size() >= pieceSize && !passPiece()) {
        setErrorString(m_target.errorString());
        return -1;
    }
    return size;
}

QStringList ValidatedOutput::finish()
{
    passPiece();
    return m_schema.finish();
}

} // namespace vespo
