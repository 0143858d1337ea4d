#include "features/splash/view/splash_screen.h"

#include "core/async/fire_and_forget.h"
#include "core/async/timeout.h"
#include "core/services/windows_update/update_manager.h"
#include "core/services/windows_update/windows_background_updater.h"
#include "core/session/auth_session.h"
#include "features/app_bootstrap/bloc/app_bootstrap_cubit.h"
#include "features/profile/bloc/profile_cubit.h"
#include "features/splash/view/texts.h"
#include "features/updates/view/texts.h"
#include "features/updates/view/update_dialog.h"
#include "features/updates/view/windows_update_ready_dialog.h"
#include "features/stores/bloc/active_store_cubit.h"
#include "ui/router/app_router.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/widgets/modal_surface.h"
#include "ui/widgets/my_loading.h"
#include "ui/widgets/my_snack_bar.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velmora {
namespace {

QCoro::Task<qint64> runningBuild() { co_return runningBuildNumber(); }

} // namespace

SplashScreen::SplashScreen(SplashDependencies dependencies, AppRouter &router, QWidget *parent)
    : QWidget(parent)
    , _deps(std::move(dependencies))
    , _router(&router)
{
    setObjectName(QStringLiteral("splash-screen"));
    if (!_deps.buildNumber)
        _deps.buildNumber = runningBuild;

    auto *column = new QVBoxLayout(this);
    column->addStretch(1);
    auto *logo = new QLabel;
    logo->setObjectName(QStringLiteral("splash-logo"));
    logo->setPixmap(AppIcons::pixmap(QStringLiteral("logo"), QColor::fromRgba(AppColors::brand), 64, devicePixelRatioF()));
    logo->setFixedSize(64, 64);
    column->addWidget(logo, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    auto *loading = new MyLoading;
    loading->setObjectName(QStringLiteral("splash-loading"));
    column->addWidget(loading, 0, Qt::AlignHCenter);
    column->addStretch(1);

    connect(_deps.cubit.get(), &CubitBase::changed, this, &SplashScreen::_onState);
    if (_deps.afterFirstFrame) {
        QPointer<SplashScreen> page(this);
        _deps.afterFirstFrame([page] {
            if (page)
                fireAndForget(page->_deps.cubit->load(), QStringLiteral("splash.load"));
        });
    } else {
        fireAndForget(_deps.cubit->load(), QStringLiteral("splash.load"));
    }
}

SplashScreen::~SplashScreen()
{
    if (_deps.cubit)
        _deps.cubit->close();
}

bool SplashScreen::_isShowing() const { return _router && _router->currentPage() == this; }

void SplashScreen::_onState()
{
    const AppBootstrapState state = _deps.cubit->state();
    const bool finished = _wasLoading && !state.isLoading;
    if (state.isLoading && !_wasLoading)
        _tokenAtLoad = _deps.session && _deps.session->hasToken();
    _wasLoading = state.isLoading;
    if (finished)
        fireAndForget(_decide(QPointer<SplashScreen>(this), state), QStringLiteral("splash.decide"));
}

namespace {

QCoro::Task<void> runInstaller(UpdateManager *manager, QString url, UpdateDialog::Reporter report)
{
    if (!manager)
        throw AppError(QStringLiteral("No installer road"));
    UpdateManager::ProgressCallback onProgress = [report](UpdateStatus status) {
        report(updateStageLabel(status.stage), status.progress);
    };
    co_await manager->handleUpdate(std::move(onProgress), UpdateType::force, std::move(url));
}

} // namespace

QCoro::Task<void> SplashScreen::_showForcedUpdate(QPointer<SplashScreen> self, qint64 runningBuild, qint64 latestVersion,
                                                  QString updateUrl)
{
    WindowsBackgroundUpdater *updater = self->_deps.backgroundUpdater;
    if (updater) {
        // configured() holds its start value until the host answered.
        QPointer<WindowsBackgroundUpdater> guard(updater);
        try {
            co_await withTimeout(updater->waitForHostAnswer(int(runningBuild)), self->_deps.hostAnswerLimit);
        } catch (...) {
            // No answer in time: the host's word is not coming, so the installer road.
        }
        if (!self)
            co_return;
        if (!guard)
            updater = nullptr;
    }
    if (!self->_isShowing())
        co_return;
    // A newer build that the host could not install in place would only come back to this
    // dialog after every restart: the installer road takes over.
    const bool inPlaceFailed = updater && updater->configured() && updater->failedUpdateBuild() > 0;
    UpdateManager *manager = self->_deps.updateManager;
    // Without the update key neither road can install anything: both say so alike.
    const bool noUpdateKey = (manager && !manager->hasUpdateKey()) || (updater && updater->configured() && !updater->hasUpdateKey());
    if (updater && updater->configured() && !inPlaceFailed && !noUpdateKey) {
        auto *dialog = new WindowsUpdateReadyDialog(*updater, int(latestVersion));
        dialog->setObjectName(QStringLiteral("forced-update-dialog"));
        WindowsUpdateReadyDialog::show(self, dialog);
        co_return;
    }
    auto action = [manager, updateUrl](UpdateDialog::Reporter report) { return runInstaller(manager, updateUrl, std::move(report)); };
    auto *dialog = new UpdateDialog(UpdateType::force, std::move(action));
    dialog->setObjectName(QStringLiteral("forced-update-dialog"));
    if (noUpdateKey) {
        // The dialog says why it cannot update, before and after a tap, instead of "try again".
        dialog->setNotice(update_texts::noUpdateKey);
        dialog->setFailureText(update_texts::noUpdateKey);
    } else if (inPlaceFailed) {
        dialog->setNotice(update_texts::notInstalledForced);
    }
    UpdateDialog::show(self, dialog);
}

QCoro::Task<void> SplashScreen::_decide(QPointer<SplashScreen> self, AppBootstrapState state)
{
    if (state.error) {
        // The load's answer ended the session (a 401): that is no connection problem, and
        // retrying cannot help; the user signs in again.
        if (self->_tokenAtLoad && self->_deps.session && !self->_deps.session->hasToken()) {
            Q_EMIT self->decided();
            if (self->_isShowing())
                self->_router->goNamed(QStringLiteral("login"));
            co_return;
        }
        MySnackBar::hideCurrent(self);
        SnackBarOptions bar;
        bar.unlimited = true;
        QPointer<SplashScreen> page = self;
        bar.callback = [page] {
            if (page)
                fireAndForget(page->_deps.cubit->load(), QStringLiteral("splash.retry"));
        };
        MySnackBar(self).show(splash_texts::connectionProblem, bar);
        Q_EMIT self->decided();
        co_return;
    }
    if (!state.data) {
        Q_EMIT self->decided();
        co_return;
    }
    const AppBootstrapEntity data = *state.data;

    const qint64 build = co_await self->_deps.buildNumber();
    if (!self)
        co_return;
    const SplashUpdate update = updateGate(build, data.app);
    if (update == SplashUpdate::optional && self->_deps.rememberUpdate)
        self->_deps.rememberUpdate(update, data.app.updateUrl);

    if (update == SplashUpdate::force) {
        if (self->_isShowing())
            co_await _showForcedUpdate(self, build, data.app.latestVersion, data.app.updateUrl);
        if (self)
            Q_EMIT self->decided();
        co_return;
    }
    if (!self->_isShowing())
        co_return;
    if (!data.user) {
        self->_router->goNamed(QStringLiteral("login"));
        co_return;
    }

    if (self->_deps.registerDevice)
        co_await self->_deps.registerDevice();
    if (!self || !self->_isShowing())
        co_return;
    if (self->_deps.profile)
        self->_deps.profile->setUser(*data.user);

    if (data.user->activeStoreId && self->_deps.activeStore) {
        co_await _selectActiveStore(self, self->_deps.activeStore, *data.user->activeStoreId);
        if (!self)
            co_return;
    }
    if (self->_isShowing()) {
        Q_EMIT self->decided();
        // The route's own guard sends a user without "orders" to a section they may open.
        self->_router->goNamed(QStringLiteral("orders"));
    }
}

QCoro::Task<void> SplashScreen::_selectActiveStore(QPointer<SplashScreen> self, ActiveStoreCubit *stores,
                                                   qint64 activeStoreId)
{
    // The holder tells the server of the store it shows when the one named here is not
    // listed, and fails with the server's refusal.
    const auto result = co_await stores->fetchStores(activeStoreId);
    if (result.isSuccess) {
        // Chosen whether or not the page still shows: the store belongs to the session.
        if (const std::optional<Store> named = stores->state().findStoreById(activeStoreId))
            stores->setActive(*named);
        co_return;
    }
    if (!self || !self->_isShowing())
        co_return;
    SnackBarOptions bar;
    bar.unlimited = true;
    QPointer<AppRouter> router = self->_router;
    bar.callback = [router] {
        if (router)
            router->go(QStringLiteral("/splash"));
    };
    // The orders page opens under the bar: it belongs to the window, not to this page.
    MySnackBar(router->view()).show(result.message.value_or(splash_texts::somethingWentWrong), bar);
}

} // namespace velmora
