#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QStringList>

#include "ResponseSchema.h"

namespace vespo {

// A response document written to a device and validated against the response
// schema on the way: the bytes are gathered into pieces, and each piece goes on
// to the device and to the validation. The written file is never read back and no
// tree is built, so memory stays that of one piece whatever the size of the document.
class ValidatedOutput : public QIODevice
{
  public:
    // target must be open for writing and outlive this device.
    explicit ValidatedOutput(QIODevice& target);

    bool isSequential() const override { return true; }

    // Passes on the last piece and ends the document: what does not conform, one
    // line each; empty when it conforms. A piece the target refused is the
    // target's error, as after any write to it.
    QStringList finish();

  protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

  private:
    static constexpr qsizetype pieceSize = 64 * 1024;
    bool passPiece();

    QIODevice& m_target;
    ResponseSchema::Stream m_schema;
    QByteArray m_piece; // written, not yet passed on
};

} // namespace vespo
