#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

namespace vespo {

// Text files written by Windows programs: UTF-8 when the bytes are valid UTF-8
// (a BOM is dropped), otherwise the Windows-1252 code page.
class TextFile
{
  public:
    static std::optional<QString> read(const QString& path);
    static QString decode(const QByteArray& bytes);
    static QByteArray encode1252(const QString& text);
};

} // namespace vespo
