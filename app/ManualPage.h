#pragma once

#include <QString>

namespace vespo {

// The manual page vespo(1), in roff, written from the same list of commands and
// options as "vespo --help", so the two never disagree. The build writes it with
// the vespo_manual tool and installs it compressed.
class ManualPage
{
  public:
    static QString roff();
};

} // namespace vespo
