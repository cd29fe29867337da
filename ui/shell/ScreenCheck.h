#pragma once

#include <QSize>
#include <QString>

namespace vespo {

// The program is laid out for screens of at least 1024 by 768 pixels.
class ScreenCheck
{
  public:
    static bool passes(const QSize& screen) { return screen.width() >= 1024 && screen.height() >= 768; }
    static QString question();
    static QString title() { return QStringLiteral("Aspetto dello schermo"); }
};

} // namespace vespo
