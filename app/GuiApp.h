#pragma once

#include <QString>

namespace vespo {

// Start-up with windows: the steps that need no window, then the frame and the
// workspace, the screen check, the help after an upgrade.
class GuiApp
{
  public:
    static int run(const QString& home);
};

} // namespace vespo
