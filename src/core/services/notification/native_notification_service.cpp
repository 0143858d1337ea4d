/*
 * Passes messages to the desktop client and routes taps back to one handler. init() gives the
 * client the callback that leads to handleTap(). A tap and the handler may come in either order:
 * handleTap() and setOnNotificationTap() share the pending flag and payload, and whichever runs
 * second makes the delivery.
 */
#include "core/services/notification/native_notification_service.h"

#include <chrono>

namespace velmora {
namespace {

// Stands in when show() gets no payload; NotificationDestination::fromPayload() reads this same
// word as the orders destination.
const QString kOrdersPayload = QStringLiteral("orders");

qint64 systemMicroseconds()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace

NativeNotificationService::NativeNotificationService(DesktopNotificationClient &plugin,
                                                     NotificationRegistration registration, MicrosecondClock clock)
    : _plugin(plugin)
    , _registration(std::move(registration))
    , _clock(clock ? std::move(clock) : MicrosecondClock(systemMicroseconds))
{
}

QCoro::Task<void> NativeNotificationService::init()
{
    // The client outlives this service (both are the registry's); the flag covers a tap
    // that reaches a service already destroyed at the end of the process.
    std::weak_ptr<bool> alive = _alive;
    DesktopNotificationClient::TapCallback onTap = [this, alive](std::optional<QString> payload) {
        if (alive.lock())
            handleTap(std::move(payload));
    };
    co_await _plugin.initialize(_registration, onTap);
}

QCoro::Task<void> NativeNotificationService::show(QString body, QString title, std::optional<QString> payload)
{
    co_await _plugin.show(nextId(), std::move(title), std::move(body), payload.value_or(kOrdersPayload));
}

qint64 NativeNotificationService::nextId() const
{
    // The remainder keeps the id below 2147483647: a clock at 2147483650 gives 3. Ids start over
    // about every 2147 seconds.
    return _clock() % 2147483647;
}

void NativeNotificationService::handleTap(std::optional<QString> payload)
{
    if (!_onTap) {
        // The flag is separate from the payload because a tap may carry none and must still be
        // remembered.
        _hasPendingTap = true;
        _pendingPayload = std::move(payload);
        return;
    }
    _onTap(std::move(payload));
}

void NativeNotificationService::setOnNotificationTap(TapHandler handler)
{
    _onTap = std::move(handler);
    // Setting an empty handler leaves a waiting tap in place for the next one.
    if (!_hasPendingTap || !_onTap)
        return;
    // Cleared before the handler runs, so a handler that calls setOnNotificationTap() again does
    // not get the same tap twice.
    _hasPendingTap = false;
    std::optional<QString> payload = std::exchange(_pendingPayload, std::nullopt);
    _onTap(std::move(payload));
}

std::unique_ptr<AppNotificationService> getNotificationService(DesktopNotificationClient &plugin,
                                                               NotificationRegistration registration)
{
    return std::make_unique<NativeNotificationService>(plugin, std::move(registration));
}

} // namespace velmora
