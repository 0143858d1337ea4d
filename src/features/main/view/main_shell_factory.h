#pragma once

class QWidget;

namespace velmora {

class ActiveStoreCubit;
class AppRouter;
class ProfileCubit;
class ServiceRegistry;

// The main shell with the program's own services from the registry, for the router's
// main-area hook.
[[nodiscard]] QWidget *makeMainShell(QWidget *navigator, AppRouter &router, ServiceRegistry &registry,
                                     ProfileCubit *profile, ActiveStoreCubit *activeStore);

} // namespace velmora
