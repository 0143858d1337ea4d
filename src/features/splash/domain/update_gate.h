#pragma once

#include "features/app_bootstrap/domain/app_bootstrap_entity.h"

namespace velmora {

// What the bootstrap data ask of the running build.
enum class SplashUpdate { none, optional, force };

// An older build than the newest one must update when the server says so, else may.
[[nodiscard]] inline SplashUpdate updateGate(qint64 runningBuild, const AppEntity &app)
{
    if (runningBuild >= app.latestVersion)
        return SplashUpdate::none;
    return app.forceUpdate ? SplashUpdate::force : SplashUpdate::optional;
}

// The build number this program runs as (see runningBuildText()); 0 when it is not a number.
[[nodiscard]] qint64 runningBuildNumber();

} // namespace velmora
