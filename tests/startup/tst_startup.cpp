/*
 * Runs the application's startup against a window and a service registry, then checks what was
 * registered, shown, logged and sent. Each test builds a Run, which prepares a temporary directory
 * and the current configuration before it constructs Startup, and start() blocks until the startup
 * coroutine is done. Fakes enter through StartupOptions, and tests that need a backend pass a
 * simulator and read its request log afterwards. Work put off to the first frame happens after
 * start() returns, so those results are polled. The environment variable, the current AppConfig
 * and Qt's network information belong to the whole process, so the tests cannot run side by side
 * and one of them must come first.
 */
#include "app/app_window.h"
#include "app/startup.h"
#include "app/startup_failure_app.h"
#include "core/async/fire_and_forget.h"
#include "core/config/app_config.h"
#include "core/services/realtime/realtime_event_handler.h"
#include "core/services/websocket/network_connectivity.h"
#include "core/services/window/window_control.h"
#include "core/session/auth_session.h"
#include "core/session/token_storage.h"
#include "support/held_calls.h"
#include "features/app_bootstrap/bloc/app_bootstrap_cubit.h"
#include "features/splash/view/splash_screen.h"
#include "features/stores/bloc/active_store_cubit.h"

#include <owner_sim/simulator.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkInformation>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>

using namespace velmora;
using namespace std::chrono_literals;

namespace {

// A secret service that never answers while it lives.
class SilentSecureStore final : public SecureStore {
public:
    // The value is reached only once _held lets the wait go, so startup gets past this read only
    // by its own timeout.
    QCoro::Task<std::optional<QString>> read(QString) override
    {
        co_await _held.wait();
        co_return std::nullopt;
    }
    // Writing and removing finish at once, which leaves read() as the one call that can stall.
    QCoro::Task<void> write(QString, QString) override { co_return; }
    QCoro::Task<void> remove(QString) override { co_return; }

private:
    test::HeldCalls _held;
};

// A window control whose initialisation never completes while it lives.
class StuckWindowControl final : public WindowControl {
public:
    // Hands back the pending wait itself. The other coroutines here complete at once, so a stall
    // can come only from initialisation.
    QCoro::Task<void> ensureInitialized() override { return _held.wait(); }
    std::optional<DisplayInfo> primaryDisplay() const override { return std::nullopt; }
    QList<DisplayInfo> displays() const override { return {}; }
    QRectF bounds() const override { return {}; }
    void setBounds(const QRectF &) override {}
    void setMinimumSize(const QSizeF &) override {}
    void center() override {}
    void maximize() override {}
    QCoro::Task<void> show() override { co_return; }
    QCoro::Task<void> restore() override { co_return; }
    QCoro::Task<void> focus() override { co_return; }
    bool isMaximized() const override { return false; }
    bool isFullScreen() const override { return false; }
    bool isMinimized() const override { return false; }
    void addListener(WindowListener *) override {}
    void removeListener(WindowListener *) override {}

private:
    test::HeldCalls _held;
};

// Gives an empty string both for a missing file and for an empty one, so a test expecting no log
// accepts either. The file is reopened on each call, which lets callers poll it.
QString readLog(const QTemporaryDir &dir)
{
    QFile f(dir.filePath(QStringLiteral("Velmora/Owner/Logs/startup.log")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Member order matters: destruction runs in reverse, so Startup goes before the window and
// registry it was constructed with, and the directory is removed last, after the objects that may
// still use files in it.
struct Run {
    QTemporaryDir dir;
    ServiceRegistry registry;
    AppWindow window;
    std::unique_ptr<Startup> startup;

    // The environment and current configuration are set before Startup is constructed, so it
    // cannot pick up values left by an earlier test. A simulator must already be started, because
    // its addresses are copied here, and must outlive the Run.
    explicit Run(StartupOptions options = {}, bool forceFailure = false, const owner_sim::Simulator *sim = nullptr)
    {
        qputenv("LOCALAPPDATA", dir.path().toUtf8());
        AppConfig config;
        if (sim) {
            config.apiHost = sim->baseUrl().toString();
            config.socketUrl = sim->socketUrl().toString();
            config.socketAppKey = sim->appKey();
        }
        config.dataDir = dir.filePath(QStringLiteral("data"));
        config.secureStore = QStringLiteral("memory");
        config.forceStartupFailure = forceFailure;
        AppConfig::setCurrent(config);
        startup = std::make_unique<Startup>(window, registry, std::move(options));
    }
    // Waits by running an event loop, and rethrows an exception that escapes run(). Tasks meant
    // for the first frame may still be outstanding on return.
    void start() { QCoro::waitFor(startup->run()); }
};

// No token leaves the key absent, while an empty token stores an empty value; the two are separate
// cases for the session.
StartupOptions withToken(std::optional<QString> token)
{
    StartupOptions options;
    // The token is captured by value because the factory is called during startup, after this
    // function has returned.
    options.dependencies.secureStore = [token]() -> std::unique_ptr<SecureStore> {
        auto store = std::make_unique<MemorySecureStore>();
        if (token)
            store->values["auth_token"] = *token;
        return store;
    };
    return options;
}

// Suspends before it throws, so the exception arises from the event loop after the caller has
// moved on, with nobody awaiting the task.
QCoro::Task<void> failLater()
{
    co_await QCoro::sleepFor(1ms);
    throw std::runtime_error("lost in a detached task");
}

// The bodies of the error reports the simulator received, oldest first, once `count` arrived
// (at most 5 s), and after a short grace for any that should not come.
QList<Json> sentReports(const owner_sim::Simulator &sim, qsizetype count)
{
    // Rebuilds the list from the whole request log, so the last call also picks up what arrived
    // during the grace period.
    auto collect = [&sim] {
        QList<Json> bodies;
        for (const owner_sim::LoggedRequest &r : sim.requestLog())
            if (r.method == "POST" && r.path == QLatin1String("/api/owner/v4/log"))
                bodies.append(Json::parse(r.body.toStdString()));
        return bodies;
    };
    QElapsedTimer clock;
    clock.start();
    // qWait keeps events running so that requests can go out. On timeout the shorter list is
    // returned, and the caller's size check fails instead of the test hanging.
    while (collect().size() < count && clock.elapsed() < 5000)
        QTest::qWait(10);
    // With a count of 1, a duplicate arriving within these 100 ms makes the list 2 long and fails
    // the caller's comparison.
    QTest::qWait(100);
    return collect();
}

// Sorted so that expected lists can be written alphabetically. Anything but an object gives an
// empty list, which then fails the comparison.
QStringList keysOf(const Json &object)
{
    QStringList keys;
    if (object.is_object())
        for (const auto &[key, value] : object.items())
            keys.append(QString::fromStdString(key));
    keys.sort();
    return keys;
}

} // namespace

// Qt Test calls the slots in declaration order, and a slot ending in _data supplies the rows for
// its namesake. No state is kept in the class; each test owns its Run.
class TestStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The system's network view loads plugins and asks the system's services: it waits for
    // the first frame, and follows the system from then on. First here, while nothing in
    // this process has loaded it.
    void networkViewWaitsForTheFirstFrame()
    {
        // A precondition: had an earlier test loaded the instance, the same check after start()
        // would prove nothing.
        QVERIFY(!QNetworkInformation::instance());
        Run run;
        run.start();
        // isWatching() is called on the concrete class, so the cast also checks which
        // implementation was registered.
        auto *connectivity = dynamic_cast<QtNetworkConnectivity *>(&run.registry.get<NetworkConnectivity>());
        QVERIFY(connectivity);
        QVERIFY(!connectivity->isWatching());
        QVERIFY(!QNetworkInformation::instance());
        // Online until it is watched.
        QVERIFY(NetworkConnectivity::isAvailable(connectivity->current()));
        QVERIFY(run.window.isVisible());
        // Polling lets the event loop turn and the first frame arrive. The checks for "not
        // watching" have to stand above this line, since they hold only until then.
        QTRY_VERIFY(connectivity->isWatching());
        // Without an installed backend there is no instance to expect, even though watching has
        // begun.
        if (!QNetworkInformation::availableBackends().isEmpty())
            QVERIFY(QNetworkInformation::instance());
    }

    // The empty string is a case of its own, so absence needs a separate marker.
    void savedTokenSetsTheFlag_data()
    {
        QTest::addColumn<QString>("token"); // "<none>" = nothing saved
        QTest::addColumn<bool>("hasToken");
        QTest::newRow("none") << "<none>" << false;
        QTest::newRow("empty text") << "" << false;
        QTest::newRow("token") << "abc" << true;
    }
    void savedTokenSetsTheFlag()
    {
        QFETCH(QString, token);
        QFETCH(bool, hasToken);
        Run run(withToken(token == QLatin1String("<none>") ? std::nullopt : std::optional<QString>(token)));
        run.start();
        QCOMPARE(run.registry.get<AuthSession>().hasToken(), hasToken);
        // Realtime (and with it the order alerts) starts only for a saved session, and only
        // once the first frame is on the screen.
        QVERIFY(!run.registry.get<RealtimeEventHandler>().isInitialized());
        // Registered after startup has queued its own first-frame tasks, so once this one has run,
        // realtime has had its turn and can be compared without further waiting.
        bool painted = false;
        run.window.onFirstFrame([&painted] { painted = true; });
        QTRY_VERIFY(painted);
        QCOMPARE(run.registry.get<RealtimeEventHandler>().isInitialized(), hasToken);
        QVERIFY(!qobject_cast<StartupFailureApp *>(run.window.root()));
        QVERIFY(run.window.isVisible());
        QVERIFY(readLog(run.dir).isEmpty());
        // Running it again registers nothing twice.
        QCoro::waitFor(initDependencies(run.registry, {}));
    }

    // The splash's first request waits for the first frame: over https it would load the
    // TLS library before anything is on the screen.
    void splashLoadsOnceTheFirstFrameIsShown()
    {
        // Declared before the Run so that it is destroyed after it, and started first so that its
        // addresses are known.
        owner_sim::Simulator sim;
        QVERIFY(sim.start(0) != 0);
        Run run(withToken(std::nullopt), false, &sim);
        // Stays empty if no splash was found at the first frame, which fails the wait below;
        // otherwise it tells idle from loading.
        std::optional<bool> loadingAtFirstFrame;
        // Registered before the splash exists: it runs first of the first frame's tasks.
        run.window.onFirstFrame([&] {
            if (auto *splash = run.window.findChild<SplashScreen *>())
                loadingAtFirstFrame = splash->cubit().state().isLoading;
        });
        run.start();
        QTRY_VERIFY(loadingAtFirstFrame.has_value());
        QVERIFY(!*loadingAtFirstFrame);
        const auto asked = [&sim] {
            for (const owner_sim::LoggedRequest &r : sim.requestLog())
                if (r.method == "GET" && r.path == QLatin1String("/api/owner/v4/bootstrap"))
                    return true;
            return false;
        };
        // Shows that the load was only postponed, not dropped.
        QTRY_VERIFY(asked());
    }

    void signOutDeletesTheTokenAndClearsTheCaches()
    {
        auto store = std::make_shared<MemorySecureStore>();
        store->values["auth_token"] = QStringLiteral("abc");
        StartupOptions options;
        // The test keeps its own share of the store, so it can look inside after the registry has
        // taken the forwarder.
        options.dependencies.secureStore = [store]() -> std::unique_ptr<SecureStore> {
            // The registry owns what it is given; hand it a store that forwards to ours.
            struct Forward final : SecureStore {
                std::shared_ptr<MemorySecureStore> to;
                QCoro::Task<std::optional<QString>> read(QString k) override { return to->read(k); }
                QCoro::Task<void> write(QString k, QString v) override { return to->write(k, v); }
                QCoro::Task<void> remove(QString k) override { return to->remove(k); }
            };
            auto f = std::make_unique<Forward>();
            f->to = store;
            return f;
        };
        Run run(std::move(options));
        run.start();
        PreferenceStore &prefs = run.registry.get<PreferenceStore>();
        // Gives sign-out something to clear; on an empty store the later contains() check would
        // pass regardless.
        prefs.setString(QStringLiteral("categories"), QStringLiteral(R"({"value":[],"expireAt":9999999999999})"));
        AuthSession &session = run.registry.get<AuthSession>();
        QVERIFY(session.hasToken());
        QCoro::waitFor(session.clear());
        QVERIFY(!store->values.count("auth_token"));
        QVERIFY(!prefs.contains(QStringLiteral("categories")));
        QVERIFY(!session.isCleaningUp());
    }

    void tokenStoreThatNeverAnswersMeansSignedOut()
    {
        StartupOptions options;
        // Short enough to keep the test quick, while the 2000 ms bound below leaves room for the
        // rest of startup on a slow machine.
        options.tokenReadTimeout = 150ms;
        options.dependencies.secureStore = [] { return std::make_unique<SilentSecureStore>(); };
        Run run(std::move(options));
        QElapsedTimer clock;
        clock.start();
        run.start();
        QVERIFY(clock.elapsed() < 2000);
        QVERIFY(!run.registry.get<AuthSession>().hasToken());
        // A read that times out counts as signed out, not as a failed startup.
        QVERIFY(!qobject_cast<StartupFailureApp *>(run.window.root()));
    }

    void windowControlNotAnsweringIsLoggedOnce()
    {
        StartupOptions options;
        options.windowInitTimeout = 100ms;
        options.windowControl = [](AppWindow &) { return std::make_unique<StuckWindowControl>(); };
        Run run(std::move(options));
        run.start();
        // Read once without polling, so the line has to be in the file by the time run()
        // completes.
        const QString log = readLog(run.dir);
        QCOMPARE(log.count(QStringLiteral("desktop window setup failed")), 1);
        QVERIFY(!qobject_cast<StartupFailureApp *>(run.window.root()));
        // Shows that startup carried on past the window step and still registered its services.
        QVERIFY(run.registry.isRegistered<AuthSession>());
    }

    void failedStartupShowsTheFailureScreenAndLogs()
    {
        Run run({}, /*forceFailure=*/true);
        // Returns normally even here, so run() has to turn the failure into a screen itself
        // instead of letting it escape.
        run.start();
        auto *screen = qobject_cast<StartupFailureApp *>(run.window.root());
        QVERIFY(screen);
        QVERIFY(screen->errorText().contains(QStringLiteral("force_startup_failure")));
        const QString log = readLog(run.dir);
        QVERIFY(log.contains(QStringLiteral("startup failed")));
        QVERIFY(log.contains(QStringLiteral("force_startup_failure")));
    }

    void errorReportsNameTheActiveStore()
    {
        owner_sim::Simulator sim;
        QVERIFY(sim.start(0) != 0);
        Run run(withToken(sim.signIn()), false, &sim);
        run.start();
        ActiveStoreCubit &stores = run.registry.get<ActiveStoreCubit>();
        // The stores must be loaded before the report, or there would be no active id to name.
        QVERIFY(QCoro::waitFor(stores.fetchStores()).isSuccess);
        QVERIFY(stores.state().active);
        const qint64 activeId = stores.state().active->id;

        const ErrorInfo failure{QStringLiteral("the printer went away"), QStringLiteral("#0 print()"),
                                QStringLiteral("std::runtime_error")};
        const QString message = QStringLiteral("خطای آزمایشی");
        // The extra entry joins the context the app adds itself: "library" plus the active store
        // and three fixed keys gives the five expected below.
        run.startup->reportUnhandledError(message, failure, QStringLiteral("app.test"),
                                          {{QStringLiteral("library"), QStringLiteral("printing")}});
        // One report: the console line the logger writes for it is not a second failure.
        QList<Json> reports = sentReports(sim, 1);
        QCOMPARE(reports.size(), 1);
        // Refers into the list, so it must not be used once reports is reassigned further down.
        const Json &context = reports[0]["context"];
        QCOMPARE(keysOf(context), (QStringList{QStringLiteral("active_store_id"), QStringLiteral("app_version"),
                                               QStringLiteral("build_number"), QStringLiteral("library"),
                                               QStringLiteral("platform")}));
        // The type is checked separately because get() would also convert a floating-point number.
        QVERIFY(context["active_store_id"].is_number_integer());
        QCOMPARE(context["active_store_id"].get<qint64>(), activeId);
        QCOMPARE(context["platform"].get<std::string>(), std::string("windows"));
        QVERIFY(context["build_number"].is_number_integer());

        // With the holder back to no store, the key is left out rather than sent empty.
        stores.clear();
        const ErrorInfo later{QStringLiteral("the socket went away"), {}, QStringLiteral("std::runtime_error")};
        run.startup->reportUnhandledError(message, later, QStringLiteral("app.test"));
        // The simulator's log still holds the first report, so two are awaited and the new one is
        // at index 1. It has no extra entry and no store, leaving three keys.
        reports = sentReports(sim, 2);
        QCOMPARE(reports.size(), 2);
        QCOMPARE(keysOf(reports[1]["context"]), (QStringList{QStringLiteral("app_version"),
                                                             QStringLiteral("build_number"),
                                                             QStringLiteral("platform")}));
    }

    void unhandledTaskFailuresReachTheLog()
    {
        Run run;
        run.start();
        // The detached task gives the test nothing to catch, so the log is the evidence, and it is
        // polled because the throw comes later.
        fireAndForget(failLater(), QStringLiteral("test"));
        QTRY_VERIFY(readLog(run.dir).contains(QStringLiteral("unhandled async error")));
        QVERIFY(readLog(run.dir).contains(QStringLiteral("lost in a detached task")));
    }
};

// Creates the application object that the window and event loop need, then runs the slots. The moc
// include below supplies the meta-object code for a Q_OBJECT class defined in a source file.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
