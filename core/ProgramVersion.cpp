#include "ProgramVersion.h"

#include "RunSettings.h"

namespace vespo {

QString ProgramVersion::package()
{
    // The project's version in CMake, which names the package too.
    return QStringLiteral(VESPO_VERSION);
}

QString ProgramVersion::text()
{
    return QStringLiteral("vespo ") + package() + QLatin1Char('\n') + RunSettings::release() +
           QLatin1Char('\n');
}

} // namespace vespo
