#include "features/splash/domain/update_gate.h"

#include "core/version.h"

namespace velmora {

qint64 compiledBuildNumber()
{
    bool ok = false;
    const qint64 build = QString::fromLatin1(kBuildNumber).trimmed().toLongLong(&ok);
    return ok ? build : 0;
}

} // namespace velmora
