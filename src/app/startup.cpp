/*
 * Brings the program from an empty main window to a running interface and routes failures to one
 * reporter. run() wraps bootstrap(), which sets up the window, fills the registry, reads the saved
 * token, installs the error hooks, attaches the interface and then queues the work that can wait
 * for the first frame. Later steps take services from the registry, so it has to be filled before
 * them. The hooks are process-wide and reach the current object through g_current. Sign-in starts
 * the realtime services, and sign-out winds them down along with the cache and the saved token.
 */
#include "app/startup.h"

#include "app/app_window.h"
#include "app/my_app.h"
#include "app/startup_failure_app.h"
#include "core/platform/allocator_trim.h"
#include "core/async/fire_and_forget.h"
#include "core/async/timeout.h"
#include "core/async/when_all.h"
#include "core/config/app_config.h"
#include "core/services/cache/cache_manager.h"
#include "core/services/audio/audio_service.h"
#include "core/services/notification/app_notification_service.h"
#include "core/services/realtime/realtime_event_handler.h"
#include "core/services/websocket/network_connectivity.h"
#include "core/services/realtime/realtime_core.h"
#include "core/services/websocket/presence_manager.h"
#include "core/services/websocket/websocket_manager.h"
#include "features/stores/bloc/active_store_cubit.h"
#include "core/services/logging/console_logger.h"
#include "core/services/logging/logger_service.h"
#include "core/services/logging/remote_logger.h"
#include "core/services/windows_update/version_service.h"
#include "core/services/windows_update/windows_background_updater.h"
#include "core/services/diagnostics/startup_diagnostics.h"
#include "core/services/window/desktop_window_state_controller.h"
#include "core/services/window/window_control.h"
#include "core/session/auth_session.h"
#include "core/session/token_storage.h"
#include "core/theme/theme_bloc.h"
#include "features/auth/bloc/auth_bloc.h"
#include "features/profile/bloc/profile_cubit.h"
#include "features/stores/bloc/active_store_cubit.h"
#include "ui/window/qt_window_control.h"

#include <QDebug>
#include <QPointer>

#include <cstdio>

namespace velmora {
namespace {

// The object the process-wide hooks report through; null while there is none, and then they only
// record and log.
Startup *g_current = nullptr;
// Set once and not cleared, so a later Startup in the same process reuses the hooks already
// installed.
bool g_errorReportingInstalled = false;
// The handler that was in place before ours; null sends the text to stderr instead.
QtMessageHandler g_previousMessageHandler = nullptr;
// True while a critical message is being reported, so another one raised by the reporting itself
// is printed but not reported again.
bool g_inMessageHandler = false;

// Qt's own criticals are the toolkit's error reports too.
void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Printing comes before the filters below, so a message that is not reported still appears in
    // the output.
    if (g_previousMessageHandler)
        g_previousMessageHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    // Only critical and fatal messages go on to the reporter. The warnings written by the hooks
    // and by consoleSink stop here, which keeps a report from causing another.
    if ((type != QtCriticalMsg && type != QtFatalMsg) || g_inMessageHandler)
        return;
    // The console logger's error lines echo reports already on their way; taking them for
    // toolkit errors would send every report twice.
    if (context.category && qstrcmp(context.category, ConsoleLogger::kCategory) == 0)
        return;
    g_inMessageHandler = true;
    ErrorInfo error{message, currentStackTrace(2), QStringLiteral("QtCriticalMessage")};
    reportFrameworkError({error, QStringLiteral("Qt"),
                          context.category ? QString::fromLatin1(context.category) : QString()});
    g_inMessageHandler = false;
}

// The sink that needs no service: the report is only written to the log as a warning.
QCoro::Task<void> consoleSink(UnhandledErrorReporter::Report report)
{
    qWarning().noquote() << "error report" << report.tag << report.message << report.error.text;
    co_return;
}

// Takes the report by value, as the coroutine's frame must own it while the logger is awaited. The
// registry is asked at each report, so one made before the logger is registered goes to the
// console and later ones go to the logger.
QCoro::Task<void> sendThroughLogger(ServiceRegistry *registry, UnhandledErrorReporter::Report report)
{
    if (!registry->isRegistered<LoggerService>()) {
        co_await consoleSink(std::move(report));
        co_return;
    }
    // An empty stack is passed on as no stack at all, not as an empty string.
    std::optional<QString> stack;
    if (!report.error.stack.isEmpty())
        stack = report.error.stack;
    co_await registry->get<LoggerService>().reportError(report.message, jsonFromVariant(QVariant(report.context)),
                                                        report.error.text, stack, report.tag);
}

// Collects what is known at the moment of the report. Each part is skipped when its service is not
// registered, so a failure early in start-up gives a smaller or empty map rather than a second
// failure.
QCoro::Task<QVariantMap> reportContext(ServiceRegistry *registry)
{
    QVariantMap context;
    if (registry->isRegistered<VersionService>()) {
        VersionService &versions = registry->get<VersionService>();
        context.insert(QStringLiteral("app_version"), co_await versions.getVersion());
        context.insert(QStringLiteral("build_number"), co_await versions.getBuildNumber());
    }
    // Core's reporter knows no feature; the store the owner was working in comes from here.
    if (registry->isRegistered<ActiveStoreCubit>()) {
        if (const std::optional<Store> &active = registry->get<ActiveStoreCubit>().state().active)
            context.insert(QStringLiteral("active_store_id"), active->id);
    }
    co_return context;
}

} // namespace

// Only stores the references and builds the reporter, so the registry may still be empty here. The
// callbacks look services up when they are called.
Startup::Startup(AppWindow &window, ServiceRegistry &registry, StartupOptions options)
    : _window(window)
    , _registry(registry)
    , _options(std::move(options))
{
    ServiceRegistry *services = &_registry;
    _sink = [services](UnhandledErrorReporter::Report report) { return sendThroughLogger(services, std::move(report)); };
    g_current = this;
    auto isSignedIn = [this] {
        // Counts as signed out until the session is registered, which may be well after this
        // constructor.
        return _registry.isRegistered<AuthSession>() && _registry.get<AuthSession>().hasToken();
    };
    // The reporter calls _sink through this object instead of holding a copy, so setReportSink
    // also takes effect on a reporter that already exists.
    _reporter = std::make_unique<UnhandledErrorReporter>(
        isSignedIn, [this](UnhandledErrorReporter::Report report) { return _sink(std::move(report)); },
        [services] { return reportContext(services); }, _options.clock);
}

Startup::~Startup()
{
    // Cleared only if it still points here, so destroying an older object does not disconnect a
    // newer one from the hooks.
    if (g_current == this)
        g_current = nullptr;
}

void Startup::setReportSink(UnhandledErrorReporter::Sink sink)
{
    // An empty sink selects the console, not the logger-backed sink set in the constructor.
    _sink = sink ? std::move(sink) : UnhandledErrorReporter::Sink(consoleSink);
}

QCoro::Task<void> Startup::run()
{
    std::exception_ptr failure;
    try {
        co_await bootstrap();
    } catch (...) {
        failure = std::current_exception();
    }
    // The exception is held in a variable and handled after the catch block has ended.
    if (!failure)
        co_return;
    const ErrorInfo error = describeException(failure);
    // The local record and stderr come first, as they do not depend on the registry, which may be
    // half filled at this point.
    StartupDiagnostics::record(QStringLiteral("startup failed"), error);
    std::fprintf(stderr, "Application startup failed: %s\n%s\n", error.text.toLocal8Bit().constData(),
                 error.stack.toLocal8Bit().constData());
    reportStartupFailure(error);
    _window.setRoot(new StartupFailureApp(error.text));
    // bootstrap() may have thrown before or after showing the window, so both cases are covered.
    if (!_window.isVisible())
        _window.show();
}

QCoro::Task<void> Startup::bootstrap()
{
    co_await _configureDesktopWindow();

    // Works on a copy: the defaults filled in below capture this object, while _options keeps what
    // the caller gave.
    DependencyOptions deps = _options.dependencies;
    if (!deps.preferences)
        deps.preferences = [this] { return _openPreferences(); };
    if (!deps.windowControl)
        deps.windowControl = [this] { return _windowControl.get(); };
    co_await initDependencies(_registry, deps);

    const std::optional<QString> token = co_await _readTokenSafely();
    AuthSession &session = _registry.get<AuthSession>();
    // A missing token and an empty one both mean signed out. The session callbacks are attached
    // further down, so this first value does not start the realtime services through them.
    session.setHasToken(token && !token->isEmpty());

    _installGlobalErrorReporting();
    // Created here, before the interface exists, so both hooks find them.
    (void)_registry.get<WebSocketManager>();
    (void)_registry.get<PresenceManager>();
    (void)_registry.get<RealtimeEventHandler>();
    (void)_registry.get<ActiveStoreCubit>();

    // The first-frame tasks: what the first frame does not need waits for it.
    _window.onFirstFrame([this] { _onFirstFrame(); });
    session.onSignedIn = [this] { _startRealtime(); };
    session.onSignedOut = [this] { return _onSignedOut(); };

    // Placed after the hooks and before the interface, so the forced failure takes run()'s path
    // with the services registered and no interface attached.
    if (AppConfig::current().forceStartupFailure)
        throw AppError(QStringLiteral("start-up failure forced by the force_startup_failure setting"));

    // The root is set before the window is shown, so the window does not appear empty.
    _attachInterface();
    if (!_window.isVisible())
        _window.show();

    // Started but not awaited: a failure here is reported by runStartupTask and does not bring up
    // the failure screen.
    runStartupTask(_registry.get<AppNotificationService>().init(), startup_texts::kNotifications);
    // The guarded pointer turns null if the audio service is destroyed before the first frame.
    QPointer<AudioService> audio = &_registry.get<AudioService>();
    _window.onFirstFrame([audio] {
        if (audio)
            audio->prepare();
    });
    _window.onFirstFrame([this] { _startUpdater(); });
    _allocatorTrim = std::make_unique<AllocatorTrim>(_options.allocatorTrimInterval);
    // The socket waits for the first frame too: making one loads the system's TLS library.
    // A sign-out before then leaves nothing to start.
    _window.onFirstFrame([this] {
        if (_registry.get<AuthSession>().hasToken())
            _startRealtime();
    });
}

namespace {

// A free coroutine with the registry pointer as a parameter, which is copied into its frame and so
// stays valid across the awaits. The build number is awaited first because initialize() takes it.
QCoro::Task<void> initializeUpdater(ServiceRegistry *registry)
{
    const int build = co_await registry->get<VersionService>().getBuildNumber();
    co_await registry->get<WindowsBackgroundUpdater>().initialize(build);
}

} // namespace

void Startup::_startUpdater()
{
    if (!_registry.isRegistered<WindowsBackgroundUpdater>())
        return;
    WindowsBackgroundUpdater &updater = _registry.get<WindowsBackgroundUpdater>();
    // Sent even when the updater is not configured; only the background update below depends on
    // that.
    runStartupTask(updater.reportApplicationReady(), startup_texts::kUpdateReady);
    if (updater.configured())
        runStartupTask(initializeUpdater(&_registry), startup_texts::kBackgroundUpdate);
}

void Startup::_onFirstFrame()
{
    // What the first frame does not need waits for it: the system's network view loads
    // plugins and asks the system's services.
    if (_registry.isRegistered<NetworkConnectivity>())
        _registry.get<NetworkConnectivity>().watch();
}

void Startup::_startRealtime()
{
    // The tasks are started in this order but not awaited, so presence may begin while the socket
    // is still initialising.
    runStartupTask(_registry.get<WebSocketManager>().init(), startup_texts::kWebSocket);
    runStartupTask(_registry.get<PresenceManager>().init(), startup_texts::kPresence);
    // The order-event handler starts the realtime core.
    _registry.get<RealtimeEventHandler>().init();
}

void Startup::_attachInterface()
{
    // The four app-wide holders above the root: theme, sign-in and profile are made for it
    // and closed with it; the active-store holder is the registry's and outlives it.
    MyApp::Holders holders;
    // create() hands over new objects that the root will own, while get() below only lends the
    // registry's own.
    holders.theme = std::make_unique<ThemeBloc>();
    holders.auth = _registry.create<AuthBloc>();
    holders.profile = _registry.create<ProfileCubit>();
    if (_registry.isRegistered<ActiveStoreCubit>())
        holders.activeStore = &_registry.get<ActiveStoreCubit>();
    MyAppOptions options;
    // The callback captures the window rather than this object, so it does not depend on the
    // Startup's lifetime.
    AppWindow *window = &_window;
    options.afterFirstFrame = [window](std::function<void()> task) { window->onFirstFrame(std::move(task)); };
    _window.setRoot(new MyApp(std::move(holders), _registry, options));
}

std::shared_ptr<PreferenceStore> Startup::_openPreferences()
{
    // Opened on first use and then shared, so by default the window state and the registered
    // services work on the same store.
    if (!_preferences)
        _preferences = std::shared_ptr<PreferenceStore>(PreferenceStore::openDefault());
    return _preferences;
}

QCoro::Task<void> Startup::_configureDesktopWindow()
{
    // Nothing in here may stop start-up: a failure is recorded and the program goes on without
    // saved window state.
    try {
        _windowControl = _options.windowControl ? _options.windowControl(_window)
                                                : std::make_unique<QtWindowControl>(&_window);
        co_await withTimeout(_windowControl->ensureInitialized(), _options.windowInitTimeout);
        // A store supplied by the caller is kept in _preferences too, so preferences() returns it.
        PreferenceStore &preferences = _options.dependencies.preferences
                                           ? *(_preferences = _options.dependencies.preferences())
                                           : *_openPreferences();
        _windowState = std::make_unique<DesktopWindowStateController>(*_windowControl, preferences);
        _windowState->restore();
        // Added after restore(), so notifications raised during the restore do not reach the
        // controller.
        _windowControl->addListener(_windowState.get());
    } catch (...) {
        const ErrorInfo error = describeException(std::current_exception());
        StartupDiagnostics::record(QStringLiteral("desktop window setup failed"), error);
        qWarning().noquote() << "desktop window setup failed:" << error.text;
        // Only the state controller is dropped. A window control that was already made stays
        // available to the dependencies.
        _windowState.reset();
    }
}

QCoro::Task<std::optional<QString>> Startup::_readTokenSafely()
{
    try {
        std::optional<QString> token =
            co_await withTimeout(_registry.get<TokenStorage>().readToken(), _options.tokenReadTimeout);
        co_return token;
    } catch (...) {
        qWarning().noquote() << "reading the saved token failed:" << describeException(std::current_exception()).text;
        // A failed read starts the program signed out instead of failing start-up.
        co_return std::nullopt;
    }
}

void Startup::_installGlobalErrorReporting()
{
    // A second installation would get messageHandler back as its own predecessor, and it would
    // then call itself without end.
    if (g_errorReportingInstalled)
        return;
    g_errorReportingInstalled = true;

    // Recording and logging come before the g_current check, so the error leaves a local trace
    // even when no Startup exists.
    setFrameworkErrorHook([](const FrameworkErrorReport &report) {
        StartupDiagnostics::record(QStringLiteral("Qt error"), report.error);
        qWarning().noquote() << "Qt error:" << report.library << report.context << report.error.text;
        if (!g_current)
            return;
        QVariantMap extra{{QStringLiteral("library"), report.library}};
        if (!report.context.isEmpty())
            extra.insert(QStringLiteral("diagnostic_context"), report.context);
        g_current->reportUnhandledError(startup_texts::kUnhandledQt, report.error, QStringLiteral("app.qt-error"), extra);
    });
    setUnhandledAsyncErrorHook([](const QString &label, const ErrorInfo &error) {
        StartupDiagnostics::record(QStringLiteral("unhandled async error"), error);
        qWarning().noquote() << "unhandled async error in" << label << ":" << error.text;
        if (g_current)
            g_current->reportUnhandledError(startup_texts::kUnhandledAsync, error, QStringLiteral("app.unhandled-async"));
        // Handled: such an error never ends the process.
    });
    // Installed after the framework hook, so the first critical message already finds its
    // receiver.
    g_previousMessageHandler = qInstallMessageHandler(messageHandler);
}

void Startup::reportStartupFailure(const ErrorInfo &error)
{
    reportUnhandledError(startup_texts::kStartupFailed, error, QStringLiteral("app.startup-failure"));
}

void Startup::reportUnhandledError(const QString &message, const ErrorInfo &error, const QString &tag,
                                   const QVariantMap &extraContext)
{
    _reporter->report(message, error, tag, extraContext);
}

void Startup::runStartupTask(QCoro::Task<void> task, const QString &label)
{
    // The handler captures this object, which therefore has to outlive the tasks it starts.
    fireAndForget(std::move(task), label, [this](const QString &taskLabel, const ErrorInfo &error) {
        qWarning().noquote() << "start-up task failed:" << taskLabel << error.text;
        reportUnhandledError(taskLabel, error, QStringLiteral("app.startup-service"));
    });
}

QCoro::Task<void> Startup::_onSignedOut()
{
    // Every clean-up step runs together with the others; the first failure is passed on
    // once all have ended.
    _registry.get<ActiveStoreCubit>().clear();
    std::vector<QCoro::Task<void>> steps;
    // QCoro tasks start when called, so each step runs to its first suspension in the order
    // listed: the event handler is told to stop before the socket is.
    steps.push_back(_registry.get<RealtimeEventHandler>().dispose());
    steps.push_back(_registry.get<PresenceManager>().reset());
    steps.push_back(_registry.get<WebSocketManager>().dispose());
    steps.push_back(_registry.get<CacheManager>().clear());
    steps.push_back(_registry.get<TokenStorage>().deleteToken());
    co_await whenAllSettled(std::move(steps));
}

} // namespace velmora
