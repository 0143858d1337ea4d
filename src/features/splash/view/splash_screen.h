#pragma once

#include "features/app_bootstrap/bloc/app_bootstrap_state.h"
#include "features/splash/domain/update_gate.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

namespace velmora {

class ActiveStoreCubit;
class AppBootstrapCubit;
class AppRouter;
class AuthSession;
class ProfileCubit;
class UpdateManager;
class WindowsBackgroundUpdater;

struct SplashDependencies {
    std::unique_ptr<AppBootstrapCubit> cubit; // the page's own; closed with it
    ProfileCubit *profile = nullptr;
    ActiveStoreCubit *activeStore = nullptr;
    AuthSession *session = nullptr;
    // Tells the platform which installation the user works on; its answer is not used.
    std::function<QCoro::Task<bool>()> registerDevice;
    // The running build number; by default the one this program was made with.
    std::function<QCoro::Task<qint64>()> buildNumber;
    // Keeps an optional update for the main shell's update entry.
    std::function<void(SplashUpdate type, QString updateUrl)> rememberUpdate;
    // A forced update goes through the host's updater when there is one that the host
    // configured, else through the installer.
    WindowsBackgroundUpdater *backgroundUpdater = nullptr;
    UpdateManager *updateManager = nullptr;
    // How long the splash waits for the host to say whether it runs an updater.
    std::chrono::milliseconds hostAnswerLimit{10'000};
    // Runs the first load once the program's first frame is on the screen (start-up gives
    // the window's hook): the request would otherwise load the network and TLS libraries
    // before the splash is seen. Without it the load starts at once.
    std::function<void(std::function<void()>)> afterFirstFrame;
};

// Where the program starts and where sign-in hands over: loads the bootstrap data, then
// decides, in order, whether a forced update blocks the program, whether the user must
// sign in, and otherwise registers the device, publishes the user, selects the active
// store and opens the orders.
class SplashScreen final : public QWidget {
    Q_OBJECT
public:
    SplashScreen(SplashDependencies dependencies, AppRouter &router, QWidget *parent = nullptr);
    ~SplashScreen() override;

    [[nodiscard]] AppBootstrapCubit &cubit() const { return *_deps.cubit; }

Q_SIGNALS:
    // A decision run has ended, whatever it decided.
    void decided();

private:
    void _onState();
    [[nodiscard]] bool _isShowing() const;
    static QCoro::Task<void> _showForcedUpdate(QPointer<SplashScreen> self, qint64 runningBuild, qint64 latestVersion,
                                               QString updateUrl);
    static QCoro::Task<void> _decide(QPointer<SplashScreen> self, AppBootstrapState state);
    static QCoro::Task<void> _selectActiveStore(QPointer<SplashScreen> self, ActiveStoreCubit *stores,
                                                qint64 activeStoreId);

    SplashDependencies _deps;
    QPointer<AppRouter> _router;
    bool _wasLoading = false;
    bool _tokenAtLoad = false; // whether the load now running went out with a session
};

} // namespace velmora
