#pragma once

#include "core/services/order_banner/windows_order_banner.h"
#include "core/services/realtime/realtime_event.h"
#include "core/services/realtime/realtime_ui_events.h"
#include "core/utils/clock.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>

namespace velmora {

class AppNotificationService;
class OrderAudioService;
class OwnPhoneOrders;

struct RealtimeEventHandlerOptions {
    // Defaults: WindowsOrderBanner::show and ::dismiss, RealtimeUIEvents::emit, the local clock.
    std::function<QCoro::Task<void>(OrderBannerRequest)> showBanner;
    std::function<QCoro::Task<void>()> dismissBanner;
    std::function<void(const RealtimeUIEvent &)> emitUiEvent;
    Clock now;
    // A repeat of the same event for the same order within this window is dropped.
    std::chrono::milliseconds duplicateWindow{30000};
    // Starts the event source at init; by default RealtimeCore::init when the source is one.
    std::function<QCoro::Task<void>()> startSource;
    // The phone orders this client creates: their own announcement raises no alert.
    OwnPhoneOrders *ownPhoneOrders = nullptr;
};

// Turns the realtime order stream into what the owner notices. A new order refreshes the
// orders, plays the alert sound and asks the host's banner to show it; when the banner
// cannot be shown, a newOrder event on the UI bus and a desktop notification take its
// place. Changes of existing orders and a reconnection only refresh the orders. Repeats
// within 30 s, pre-orders whose preparation has not started and the phone orders this
// client has just created stay silent. Alerts run
// side by side and are never awaited by the stream. One per process; init and dispose
// follow the session.
class RealtimeEventHandler final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RealtimeEventHandler)
public:
    RealtimeEventHandler(RealtimeEventSource &core, OrderAudioService &audio, AppNotificationService &notifications,
                         RealtimeEventHandlerOptions options = {}, QObject *parent = nullptr);

    // Starts the source (not waited for) and listens to its orders. Once until dispose.
    void init();
    // Stops listening, forgets the recent events, silences the warning and dismisses the
    // banner; failures of the last two are logged.
    QCoro::Task<void> dispose();

    [[nodiscard]] bool isInitialized() const { return _initialized; }

    // The order key: store id, source ("online" when absent) and order id, joined by colons.
    [[nodiscard]] static QString notificationKey(const Json &data);
    [[nodiscard]] static bool isUpcomingPreOrder(const Json &data, const QDateTime &now);

private:
    void _dispatch(const RealtimeEvent &event);
    [[nodiscard]] bool _isDuplicate(const RealtimeEvent &event);
    void _emit(RealtimeUIEventType type, const Json &data);
    static QCoro::Task<void> _alert(QPointer<RealtimeEventHandler> self, Json data, quint64 generation, bool phoneOrder);
    static QCoro::Task<void> _dispose(QPointer<RealtimeEventHandler> self);

    RealtimeEventSource &_core;
    OrderAudioService &_audio;
    AppNotificationService &_notifications;
    RealtimeEventHandlerOptions _options;
    QMetaObject::Connection _subscription;
    bool _initialized = false;
    quint64 _generation = 0;
    QHash<QString, QDateTime> _recentEvents;
};

} // namespace velmora
