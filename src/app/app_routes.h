#pragma once

#include "ui/router/app_router.h"

#include <functional>

namespace velmora {

class ActiveStoreCubit;
class AuthBloc;
class ProfileCubit;
class ServiceRegistry;

// What the store pages' guards need of the active store, read at the moment of a redirect.
struct ActiveStoreFacts {
    bool hasActiveStore = false;
    bool deliveredByPlatform = false;
};

// The app-wide holders the pages share; owned above the router.
struct AppRouteHolders {
    AuthBloc *auth = nullptr;
    ProfileCubit *profile = nullptr;
    ActiveStoreCubit *activeStore = nullptr;
    // The window's first-frame hook, for the splash's first load (empty: at once).
    std::function<void(std::function<void()>)> afterFirstFrame;
};

// The program's route table, in order: every route with its guard, its page builder and
// the frame it shows in. It lives in the composition root because it names every
// feature's screens; the router itself knows none of them. Pages whose screens are not
// part of this build have no builder yet.
[[nodiscard]] std::vector<RouteDefinition> appRoutes(ServiceRegistry &registry, AppRouteHolders holders);

// What the store pages' guards read, from the active-store holder.
[[nodiscard]] std::function<ActiveStoreFacts()> activeStoreFacts(ActiveStoreCubit *activeStore);

} // namespace velmora
