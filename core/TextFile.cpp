/*
 * Reads a whole file into text, trying a strict UTF-8 decode first and decoding the same bytes
 * again as Windows-1252 only when that reports an error; encode1252 writes text back in that code
 * page.
 */
#include "TextFile.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace vespo {

std::optional<QString> TextFile::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return decode(file.readAll());
}

QString TextFile::decode(const QByteArray& bytes)
{
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(data);
    if (!utf8.hasError())
        return text;
    // A file saved in Windows-1252 with é (byte 0xE9) is not valid UTF-8, so it reaches this
    // fallback.
    QStringDecoder cp1252("windows-1252");
    return cp1252.decode(data);
}

QByteArray TextFile::encode1252(const QString& text)
{
    QStringEncoder cp1252("windows-1252");
    return cp1252.encode(text);
}

} // namespace vespo
