#pragma once

#include "core/async/completion.h"
#include "core/services/order_banner/windows_order_banner.h"
#include "core/services/realtime/realtime_event.h"
#include "core/services/realtime/realtime_ui_events.h"
#include "core/utils/clock.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class AppNotificationService;
class OrderAudioService;
class OwnPhoneOrders;

// Today's pending orders of the store the platform answers for, each as the data of a
// new-order event ("store_id" set to that store).
struct PendingOrders {
    qint64 storeId = 0;
    QList<Json> orders;
};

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
    // Reads today's pending orders of the active store: none while no store is settled, and
    // throws when they cannot be read. With it, an order placed while the socket was away
    // (or before its first connection) is alerted once the socket is up; without it a
    // reconnection only refreshes.
    std::function<QCoro::Task<std::optional<PendingOrders>>()> pendingOrders;
    // The active store, once settled (none while there is none or the platform has not yet
    // taken a switch to it). Each session reads the pending list of every store it settles
    // on, so that the orders already listed are not news after a reconnection.
    std::function<std::optional<qint64>()> activeStore;
    // The wait before reading the list again after the n-th failed read (n from 1) that was
    // to tell what a connection missed; the reads go on until one succeeds or the
    // connection is lost.
    std::function<std::chrono::milliseconds(int failures)> catchUpRetryDelay;
};

// 1 s after the first failure, doubling, never more than 30 s.
[[nodiscard]] std::chrono::milliseconds defaultCatchUpRetryDelay(int failures);

// Turns the realtime order stream into what the owner notices. A new order refreshes the
// orders, plays the alert sound and asks the host's banner to show it; when the banner
// cannot be shown, a newOrder event on the UI bus and a desktop notification take its
// place. Changes of existing orders and a reconnection only refresh the orders. Repeats
// within 30 s, pre-orders whose preparation has not started and the phone orders this
// client has just created stay silent. After a reconnection the active store's pending
// orders are read again, as they are once the first connection is up, and each that the
// handler had neither listed nor alerted before (its event lost) is alerted as its event
// would have been; a failed read is tried again while that connection lasts. Alerts run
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

    // Reads the active store's pending orders as known, without an alert: they are on the
    // owner's lists already. For a store that has just become the active one.
    void rememberPendingOrders();
    // The active store may have changed: a store this session has not settled on yet gets
    // its pending list read (rememberPendingOrders).
    void onActiveStoreChanged();
    // Whether the store's pending list has been read since init (for tests).
    [[nodiscard]] bool hasListedStore(qint64 storeId) const { return _listedStores.contains(storeId); }

    // The order key: store id, source ("online" when absent) and order id, joined by colons.
    [[nodiscard]] static QString notificationKey(const Json &data);
    [[nodiscard]] static bool isUpcomingPreOrder(const Json &data, const QDateTime &now);

private:
    void _dispatch(const RealtimeEvent &event);
    [[nodiscard]] bool _isDuplicate(const RealtimeEvent &event);
    void _emit(RealtimeUIEventType type, const Json &data);
    static QCoro::Task<void> _alert(QPointer<RealtimeEventHandler> self, Json data, quint64 generation, bool phoneOrder);
    static QCoro::Task<void> _dispose(QPointer<RealtimeEventHandler> self);
    // catchUp: after a connection, alert what the list holds that was not known; else only
    // remember it. refreshed: the orders were told to refresh for this connection already.
    static QCoro::Task<void> _remember(QPointer<RealtimeEventHandler> self, quint64 generation,
                                       std::shared_ptr<Completion> done);
    static QCoro::Task<void> _readPending(QPointer<RealtimeEventHandler> self, quint64 generation, bool catchUp,
                                          bool refreshed);
    void _startCatchUp(bool refreshed);
    void _catchUp(const PendingOrders &pending, quint64 generation, bool refresh);

    RealtimeEventSource &_core;
    OrderAudioService &_audio;
    AppNotificationService &_notifications;
    RealtimeEventHandlerOptions _options;
    QList<QMetaObject::Connection> _subscriptions;
    bool _initialized = false;
    // Raised when the connection is lost: the catch-up of a connection that is gone stops
    // retrying (the next connection reads anew).
    quint64 _connection = 0;
    quint64 _generation = 0;
    QHash<QString, QDateTime> _recentEvents;
    // The order keys this handler has listed (read from a pending list) or alerted since
    // init, and the stores whose pending list it has read.
    QSet<QString> _knownOrders;
    QSet<qint64> _listedStores;
    // The active store this session last settled on.
    std::optional<qint64> _followedStore;
    // The last read that only remembers: a catch-up waits for it, so that it finds the
    // store listed when that read was under way.
    std::shared_ptr<Completion> _remembering;
};

} // namespace velmora
