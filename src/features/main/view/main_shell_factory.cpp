#include "features/main/view/main_shell_factory.h"

#include "core/di/service_registry.h"
#include "core/services/windows_update/version_service.h"
#include "core/session/auth_session.h"
#include "features/main/view/main_shell.h"
#include "features/profile/domain/profile_repository.h"

namespace velmora {
namespace {

// The platform's web site as the version line names it.
const QString kWebSiteName = QStringLiteral("velmora.app");

} // namespace

QWidget *makeMainShell(QWidget *navigator, AppRouter &router, ServiceRegistry &registry, ProfileCubit *profile,
                       ActiveStoreCubit *activeStore)
{
    MainShellDependencies deps;
    deps.session = &registry.get<AuthSession>();
    deps.profile = profile;
    deps.activeStore = activeStore;
    if (registry.isRegistered<ProfileRepository>())
        deps.profileRepository = &registry.get<ProfileRepository>();
    if (registry.isRegistered<VersionService>()) {
        VersionService *versions = &registry.get<VersionService>();
        deps.version = [versions] { return versions->getVersion(); };
    }
    deps.webSiteName = kWebSiteName;
    // The campaign monitor, release notes and banner join the start-up steps as they land.
    return new MainShell(navigator, router, std::move(deps));
}

} // namespace velmora
