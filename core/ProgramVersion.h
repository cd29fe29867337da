#pragma once

#include <QString>

namespace vespo {

// The version of the program as packaged, shown beside the system's release text.
class ProgramVersion
{
  public:
    // The version of the build and of its package, "6.4".
    static QString package();
    // "vespo 6.4\nRelease 6.4 - 31 Gennaio 2022": what --version prints.
    static QString text();
};

} // namespace vespo
