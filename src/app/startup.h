#pragma once

#include "app/dependencies.h"
#include "core/services/diagnostics/unhandled_error_reporter.h"
#include "core/utils/clock.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class AllocatorTrim;
class AppWindow;
class DesktopWindowStateController;
class WindowControl;

namespace startup_texts {
inline const QString kNotifications = QStringLiteral("راه‌اندازی اعلان‌ها");
inline const QString kWebSocket = QStringLiteral("راه‌اندازی WebSocket");
inline const QString kPresence = QStringLiteral("راه‌اندازی presence");
inline const QString kUpdateReady = QStringLiteral("تأیید اجرای نسخه جدید");
inline const QString kBackgroundUpdate = QStringLiteral("دریافت بروزرسانی در پس‌زمینه");
inline const QString kStartupFailed = QStringLiteral("راه‌اندازی برنامه ناموفق بود");
inline const QString kUnhandledQt = QStringLiteral("خطای مدیریت‌نشده Qt");
inline const QString kUnhandledAsync = QStringLiteral("خطای async مدیریت‌نشده");
} // namespace startup_texts

struct StartupOptions {
    std::chrono::milliseconds windowInitTimeout{5000};
    std::chrono::milliseconds tokenReadTimeout{5000};
    // How often the allocator's free memory goes back to the system (see AllocatorTrim).
    std::chrono::milliseconds allocatorTrimInterval{std::chrono::minutes(10)};
    Clock clock = systemClock();
    // Tests replace the window control and the stores; by default the real ones.
    std::function<std::unique_ptr<WindowControl>(AppWindow &)> windowControl;
    DependencyOptions dependencies;
};

// The start-up sequence, from an empty main window to a running interface, and the one
// place unhandled failures are reported from. One per process.
class Startup final {
public:
    Startup(AppWindow &window, ServiceRegistry &registry, StartupOptions options = {});
    ~Startup();

    // Runs bootstrap; when it throws, logs and reports the failure and shows the failure
    // screen in the main window. Never throws.
    QCoro::Task<void> run();

    // The sequence itself; throws what a non-guarded step throws.
    QCoro::Task<void> bootstrap();

    void reportStartupFailure(const ErrorInfo &error);
    void reportUnhandledError(const QString &message, const ErrorInfo &error, const QString &tag,
                              const QVariantMap &extraContext = {});
    // Attaches the failure handler to an already started task and returns at once.
    void runStartupTask(QCoro::Task<void> task, const QString &label);

    // Where the server reports go until the remote logger exists.
    void setReportSink(UnhandledErrorReporter::Sink sink);

    [[nodiscard]] PreferenceStore *preferences() const { return _preferences.get(); }

private:
    QCoro::Task<void> _configureDesktopWindow();
    QCoro::Task<std::optional<QString>> _readTokenSafely();
    void _installGlobalErrorReporting();
    void _startRealtime();
    // The first-frame tasks of the updater: tell the host this build runs, then start it.
    void _startUpdater();
    void _onFirstFrame();
    QCoro::Task<void> _onSignedOut();
    std::shared_ptr<PreferenceStore> _openPreferences();
    void _attachInterface();

    AppWindow &_window;
    ServiceRegistry &_registry;
    StartupOptions _options;
    std::shared_ptr<PreferenceStore> _preferences;
    std::unique_ptr<WindowControl> _windowControl;
    std::unique_ptr<DesktopWindowStateController> _windowState;
    UnhandledErrorReporter::Sink _sink;
    std::unique_ptr<UnhandledErrorReporter> _reporter;
    std::unique_ptr<AllocatorTrim> _allocatorTrim;
};

} // namespace velmora
