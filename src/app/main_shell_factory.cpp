/*
 * Builds the main shell from the services in the registry and attaches the start-up steps to it.
 * The steps are functions passed in with the dependencies before the shell exists, so they reach
 * the shell and the campaign prompt through shared slots filled in after construction. A step that
 * finds its slot empty, or its widget already deleted, finishes without doing anything. Optional
 * services are looked up with isRegistered first, and a missing one leaves its part of the shell
 * out.
 */
#include "app/main_shell_factory.h"

#include "core/di/service_registry.h"
#include "core/platform/secure_store.h"
#include "core/services/logging/logger_service.h"
#include "features/app_banner/data/app_banner_service.h"
#include "features/app_banner/view/app_banner_dialog.h"
#include "features/whats_new/view/whats_new_dialog.h"
#include "ui/router/app_router.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include "core/services/windows_update/update_manager.h"
#include "core/services/windows_update/update_service.h"
#include "core/services/windows_update/version_service.h"
#include "core/services/windows_update/windows_background_updater.h"
#include "core/session/auth_session.h"
#include "features/main/view/main_shell.h"
#include "features/profile/domain/profile_repository.h"
#include "features/promotions/bloc/campaign_notification_monitor.h"
#include "features/promotions/view/campaign_invitation_dialog.h"

namespace velmora {
namespace {

// The platform's web site as the version line names it.
const QString kWebSiteName = QStringLiteral("velmora.app");

// The shell arrives as a guarded pointer held by value, so the coroutine has its own copy and
// reads null once the shell is deleted.
QCoro::Task<void> whatsNewStep(QPointer<QWidget> shell, ServiceRegistry *registry)
{
    if (!shell)
        co_return;
    // The logger alone is optional at this point; makeMainShell installs this step only when the
    // version service and the secure store are registered.
    LoggerService *logger = registry->isRegistered<LoggerService>() ? &registry->get<LoggerService>() : nullptr;
    co_await showWhatsNewIfNeeded(shell, registry->get<VersionService>(), registry->get<SecureStore>(), logger);
}

QCoro::Task<void> bannerStep(QPointer<QWidget> shell, ServiceRegistry *registry, AppRouter *router)
{
    if (!shell)
        co_return;
    AppBannerNavigation navigation;
    // The router is captured by address, so it must outlive any navigation the banner starts.
    navigation.goNamed = [router](const QString &name) { router->goNamed(name); };
    co_await showAppBannerIfAvailable(shell, registry->get<AppBannerService>(), registry->get<QNetworkAccessManager>(),
                                      navigation);
}

} // namespace

QWidget *makeMainShell(QWidget *navigator, AppRouter &router, ServiceRegistry &registry, ProfileCubit *profile,
                       ActiveStoreCubit *activeStore)
{
    MainShellDependencies deps;
    // Fetched without an isRegistered check, so the session must be registered before a shell is
    // made.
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
    if (registry.isRegistered<WindowsBackgroundUpdater>())
        deps.backgroundUpdater = &registry.get<WindowsBackgroundUpdater>();
    if (registry.isRegistered<UpdateService>())
        deps.updateService = &registry.get<UpdateService>();
    if (registry.isRegistered<UpdateManager>())
        deps.updateManager = &registry.get<UpdateManager>();
    // The lambdas below copy the shared pointer, not the QPointer inside it, so they see the value
    // assigned after the shell is built. Capturing the QPointer itself would freeze it at null.
    auto shellSlot = std::make_shared<QPointer<QWidget>>();
    // The campaign monitor: the badge, its refresh as a start-up step, and the prompt.
    auto promptSlot = std::make_shared<QPointer<CampaignPromptController>>();
    CampaignNotificationMonitor *monitor = registry.isRegistered<CampaignNotificationMonitor>()
                                               ? &registry.get<CampaignNotificationMonitor>()
                                               : nullptr;
    if (monitor) {
        deps.campaigns = new CampaignMonitorBadge(*monitor);
        QPointer<CampaignNotificationMonitor> watched(monitor);
        // If the monitor is gone, the step returns an already finished task. The inner lambda
        // captures nothing, so its coroutine does not depend on the temporary closure.
        deps.entrySteps.refreshCampaigns = [watched]() -> QCoro::Task<void> {
            return watched ? watched->refresh() : QCoro::Task<void>([]() -> QCoro::Task<void> { co_return; }());
        };
        deps.entrySteps.showCampaignInvitation = [promptSlot]() -> QCoro::Task<void> {
            if (*promptSlot)
                return (*promptSlot)->showCampaignInvitation();
            return []() -> QCoro::Task<void> { co_return; }();
        };
    }
    ServiceRegistry *services = &registry;
    AppRouter *routes = &router;
    if (registry.isRegistered<VersionService>() && registry.isRegistered<SecureStore>())
        deps.entrySteps.showWhatsNew = [shellSlot, services] { return whatsNewStep(*shellSlot, services); };
    if (registry.isRegistered<AppBannerService>())
        deps.entrySteps.showAppBanner = [shellSlot, services, routes] { return bannerStep(*shellSlot, services, routes); };
    // Taken before deps is moved away. The badge has no parent yet, because the shell that will
    // own it does not exist; setParent below ties its lifetime to the shell.
    CampaignBadgeSource *badge = deps.campaigns;
    auto *shell = new MainShell(navigator, router, std::move(deps));
    *shellSlot = shell;
    if (badge)
        badge->setParent(shell);
    if (monitor)
        *promptSlot = new CampaignPromptController(shell, *monitor, registry.get<AuthSession>(), activeStore, router);
    return shell;
}

} // namespace velmora
