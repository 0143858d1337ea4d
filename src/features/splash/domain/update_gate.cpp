/*
 * Parses the trimmed build text; unparsable text yields 0, older than any positive latestVersion.
 */
#include "features/splash/domain/update_gate.h"

#include "core/services/windows_update/version_service.h"

namespace velmora {

qint64 runningBuildNumber()
{
    bool ok = false;
    const qint64 build = runningBuildText().trimmed().toLongLong(&ok);
    return ok ? build : 0;
}

} // namespace velmora
