#pragma once

// The whole program for a test: the registry as start-up fills it against an in-process
// simulator, signed in as a previous run left it, and on start() the window with the root
// application over it. A test that needs only the registry never calls start(). A test of
// start-up itself builds the program through Startup with savedSessionStartup().

#include "support/app_fixture.h"

#include "app/app_window.h"
#include "app/dependencies.h"
#include "app/my_app.h"
#include "app/startup.h"
#include "core/async/fire_and_forget.h"
#include "core/config/app_config.h"
#include "core/di/service_registry.h"
#include "core/platform/secure_store.h"
#include "core/services/websocket/websocket_manager.h"
#include "core/session/auth_session.h"
#include "core/session/token_storage.h"
#include "core/theme/theme_bloc.h"
#include "features/auth/bloc/auth_bloc.h"
#include "features/profile/bloc/profile_cubit.h"
#include "features/whats_new/data/secure_whats_new_storage.h"
#include "features/whats_new/domain/whats_new_release.h"
#include "features/stores/bloc/active_store_cubit.h"
#include "ui/router/app_router.h"

#include <owner_sim/simulator.h>

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace test_support {

struct WholeAppSetup {
    // A token in the secure store, as a previous run left it; without it the program meets a
    // first run and the test signs in (or saves a token) itself.
    bool signedIn = true;
    // The socket wanted, as start-up does for a session, so that store channels follow a switch.
    bool socket = false;
    // The program's own registry `sl` instead of one of the test's: some pages take their
    // holders from it.
    bool programRegistry = false;
    // The release notes of the running build shown already, as a previous run left them: the
    // notes' dialog would otherwise open over the main area at its first start.
    bool releaseNotesSeen = true;
    // Changes to the settings after they point at the simulator, before the registry is filled.
    std::function<void(velmora::AppConfig &, const owner_sim::Simulator &)> config;
};

class WholeApp {
public:
    owner_sim::Simulator sim;
    QTemporaryDir dir;

private:
    velmora::ServiceRegistry _own;

public:
    velmora::ServiceRegistry &registry;
    std::unique_ptr<velmora::AppWindow> window;
    QPointer<velmora::MyApp> app;

    explicit WholeApp(const WholeAppSetup &setup = {})
        : registry(setup.programRegistry ? velmora::sl : _own)
    {
        if (sim.start(0) == 0)
            qFatal("the simulator could not start");
        useSimulatorConfig(sim, dir);
        if (setup.config) {
            velmora::AppConfig config = velmora::AppConfig::current();
            setup.config(config, sim);
            velmora::AppConfig::setCurrent(config);
        }
        QCoro::waitFor(velmora::initDependencies(registry, preferencesIn(dir)));
        // What start-up's signed-out hook does with the token.
        velmora::TokenStorage *tokens = &registry.get<velmora::TokenStorage>();
        session().onSignedOut = [tokens] { return tokens->deleteToken(); };
        if (setup.releaseNotesSeen)
            QCoro::waitFor(secure().write(QString::fromLatin1(velmora::SecureWhatsNewStorage::kKey), velmora::ownerAppRelease().id));
        if (setup.signedIn)
            savedToken(sim.signIn());
        if (setup.socket)
            velmora::fireAndForget(registry.get<velmora::WebSocketManager>().init(), QStringLiteral("test socket"));
    }

    ~WholeApp()
    {
        window.reset();
        registry.reset();
    }

    WholeApp(const WholeApp &) = delete;
    WholeApp &operator=(const WholeApp &) = delete;

    velmora::AuthSession &session() { return registry.get<velmora::AuthSession>(); }
    velmora::SecureStore &secure() { return registry.get<velmora::SecureStore>(); }

    // A saved session, as a previous run left it.
    void savedToken(const QString &token)
    {
        QCoro::waitFor(secure().write(QString::fromLatin1(velmora::TokenStorage::kTokenKey), token));
        session().setHasToken(true);
    }

    // The window, shown and active (keys go to the focus the program gives only in the
    // active window), with the root application over the registry.
    void start(QSize size = {1100, 720}, velmora::MyAppOptions options = {})
    {
        window = std::make_unique<velmora::AppWindow>();
        window->resize(size);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        velmora::MyApp::Holders holders;
        holders.theme = std::make_unique<velmora::ThemeBloc>();
        holders.auth = registry.create<velmora::AuthBloc>();
        holders.profile = registry.create<velmora::ProfileCubit>();
        holders.activeStore = &registry.get<velmora::ActiveStoreCubit>();
        app = new velmora::MyApp(std::move(holders), registry, options);
        window->setRoot(app);
    }

    velmora::AppRouter &router() { return app->router(); }

    // The first widget of that name in the window, shown or not.
    template <typename T = QWidget>
    T *find(const QString &name)
    {
        return window ? window->findChild<T *>(name) : nullptr;
    }

    // The first shown widget of that name: a page left behind in the stack may hold another.
    template <typename T = QWidget>
    T *shown(const QString &name)
    {
        if (!window)
            return nullptr;
        for (T *w : window->findChildren<T *>(name))
            if (w->isVisible())
                return w;
        return nullptr;
    }

    // Saves what the window shows to `name`.png in the screens folder, after `settleMs` of
    // events (a page's fade, pictures loading).
    void save(const QString &name, int settleMs = 0)
    {
        if (settleMs > 0)
            QTest::qWait(settleMs);
        else
            QApplication::processEvents();
        saveTo(window.get(), name);
    }

    // Saves what `window` shows to `name`.png in the screens folder.
    static void saveTo(QWidget *window, const QString &name)
    {
        const QString folder = QStringLiteral(VELMORA_SCREENS_DIR);
        QDir().mkpath(folder);
        const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
        QVERIFY2(window->grab().save(path), qPrintable(path));
    }
};

// Start-up's options for a session a previous run left: the simulator's token in a secure
// store kept in memory, and the release notes seen.
inline velmora::StartupOptions savedSessionStartup(owner_sim::Simulator &sim)
{
    velmora::StartupOptions options;
    const QString token = sim.signIn();
    options.dependencies.secureStore = [token]() -> std::unique_ptr<velmora::SecureStore> {
        auto store = std::make_unique<velmora::MemorySecureStore>();
        store->values[QString::fromLatin1(velmora::TokenStorage::kTokenKey)] = token;
        store->values[QString::fromLatin1(velmora::SecureWhatsNewStorage::kKey)] = velmora::ownerAppRelease().id;
        return store;
    };
    return options;
}

} // namespace test_support
