#pragma once

class QWidget;

namespace velmora {

class ActiveStoreCubit;
class AppRouter;
class ProfileCubit;
class ServiceRegistry;

// The main shell with the program's own services from the registry, for the router's
// main-area hook. Composed here, beside the route table, so that the shell depends on none
// of the features that give it a part (the campaign badge and prompt, the banner and
// what's-new steps): they depend on the shell's interfaces, never the other way round.
[[nodiscard]] QWidget *makeMainShell(QWidget *navigator, AppRouter &router, ServiceRegistry &registry,
                                     ProfileCubit *profile, ActiveStoreCubit *activeStore);

} // namespace velmora
