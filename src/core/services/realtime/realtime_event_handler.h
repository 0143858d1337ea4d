#pragma once

#include "core/async/completion.h"
#include "core/services/order_banner/windows_order_banner.h"
#include "core/services/realtime/realtime_event.h"
#include "core/services/realtime/realtime_ui_events.h"
#include "core/utils/clock.h"
#include "core/utils/error_info.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

namespace velmora {

class AppNotificationService;
class OrderAudioService;
class OwnPhoneOrders;

// Today's pending orders of the store the platform answers for, each as the data of a
// new-order event ("store_id" set to that store).
struct PendingOrders {
    qint64 storeId = 0;
    QList<Json> orders;
    // The platform's own time of the answer (its Date header), when it said it.
    std::optional<QDateTime> answeredAt;
};

// A pending list that could not be read; carries the platform's time when it answered at all.
class PendingOrdersUnread : public AppError {
public:
    explicit PendingOrdersUnread(const QString &text, std::optional<QDateTime> answeredAt = std::nullopt)
        : AppError(text)
        , answeredAt(std::move(answeredAt))
    {
    }
    std::optional<QDateTime> answeredAt;
};

struct RealtimeEventHandlerOptions {
    // Defaults: WindowsOrderBanner::show and ::dismiss, RealtimeUIEvents::emit, the local clock.
    std::function<QCoro::Task<void>(OrderBannerRequest)> showBanner;
    std::function<QCoro::Task<void>()> dismissBanner;
    // Whether there is a banner to show: without one (none chosen) an order goes straight to
    // the in-app event and the notification, as when the banner fails, but is no failure.
    // Default: a given showBanner always, the host's banner while it is attached.
    std::function<bool()> hasBanner;
    std::function<void(const RealtimeUIEvent &)> emitUiEvent;
    // The time of day, for a pre-order's preparation time.
    Clock now;
    // Monotonic milliseconds, for the repeat window: a change of the time of day moves it not.
    // Default: the machine's monotonic clock.
    ElapsedSource elapsed;
    // A repeat of the same event for the same order within this window is dropped.
    std::chrono::milliseconds duplicateWindow{30000};
    // Starts the event source at init; by default RealtimeCore::init when the source is one.
    std::function<QCoro::Task<void>()> startSource;
    // The phone orders this client creates: their own announcement raises no alert.
    OwnPhoneOrders *ownPhoneOrders = nullptr;
    // Reads today's pending orders of the active store: none while no store is settled, and
    // throws when they cannot be read. With it, an order whose event reached nobody (placed
    // while the socket was away, before its first connection, before a channel was joined,
    // or while no session was signed in) is alerted at the next read; without it a
    // reconnection only refreshes.
    std::function<QCoro::Task<std::optional<PendingOrders>>()> pendingOrders;
    // The active store, once settled (none while there is none or the platform has not yet
    // taken a switch to it). Its pending list is read whenever the session settles on
    // another store, and at the start of each session.
    std::function<std::optional<qint64>()> activeStore;
    // The signed-in owner, once known. The orders heard are kept per owner for the whole run:
    // a later session of the same owner hears what came since, another owner starts afresh.
    // Without it every session is one owner's.
    std::function<std::optional<qint64>()> owner;
    // The wait before reading the list again after the n-th failed read in a row (n from 1);
    // the reads go on until one succeeds or the session ends.
    std::function<std::chrono::milliseconds(int failures)> catchUpRetryDelay;
    // While the active store's channel is not heard (RealtimeEventSource::hearsStore: refused,
    // unconfirmed, its authorisation failing, the socket away), its pending list is read this
    // often, so that its orders still alert.
    std::chrono::milliseconds unheardStoreReadInterval{30000};
};

// 1 s after the first failure, doubling, never more than 30 s.
[[nodiscard]] std::chrono::milliseconds defaultCatchUpRetryDelay(int failures);

// Turns the realtime order stream into what the owner notices. A new order refreshes the
// orders, plays the alert sound and asks the host's banner to show it; when the banner
// cannot be shown, a newOrder event on the UI bus and a desktop notification take its
// place. Changes of existing orders and a reconnection only refresh the orders. Repeats
// within 30 s, pre-orders whose preparation has not started and the phone orders this
// client has just created stay silent.
//
// One rule tells an order whose event was lost: per owner and store the handler keeps the
// orders it has heard in this run (alerted, or listed by that store's first read), and
// every read of the active store's pending list alerts each order on it not heard yet,
// once, as its event would have been. The first list of a store in the run counts as heard
// what was already waiting when the program first asked for it: what the answer to that ask
// listed (even when it could not be taken then), else, when that ask got no list, the
// orders the platform created a whole minute before it, by the platform's own clock. The
// list is read at each session's start and whenever the session settles on another store,
// once the first connection is up, after each reconnection, when a store's channel was
// joined only after a failed try and every half minute while the active store's channel is
// not heard; reads run one after another, and a failed one is tried again until one
// succeeds or the session ends. Alerts run side
// by side and are never awaited by the stream. One per process; init and dispose follow
// the session, the orders heard outlive it.
class RealtimeEventHandler final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RealtimeEventHandler)
public:
    RealtimeEventHandler(RealtimeEventSource &core, OrderAudioService &audio, AppNotificationService &notifications,
                         RealtimeEventHandlerOptions options = {}, QObject *parent = nullptr);
    // A read waiting for its retry ends with the handler, not at a timer nobody will run.
    ~RealtimeEventHandler() override;

    // Starts the source (not waited for) and listens to its orders. Once until dispose.
    void init();
    // Stops listening, forgets the recent events, silences the warning and dismisses the
    // banner; failures of the last two are logged.
    QCoro::Task<void> dispose();

    [[nodiscard]] bool isInitialized() const { return _initialized; }

    // Reads the active store's pending orders: the first read of a store in the run counts
    // them all as heard, a later one alerts what was not heard yet.
    void readPendingOrders();
    // The active store or the signed-in owner may have changed: a store this session has not
    // settled on since its last settling gets its pending list read.
    void onActiveStoreChanged();
    // Whether the signed-in owner's list of the store has been read in this run (for tests).
    [[nodiscard]] bool hasListedStore(qint64 storeId) const;

    // The order key: store id, source ("online" when absent) and order id, joined by colons.
    [[nodiscard]] static QString notificationKey(const Json &data);
    [[nodiscard]] static bool isUpcomingPreOrder(const Json &data, const QDateTime &now);

private:
    void _dispatch(const RealtimeEvent &event);
    [[nodiscard]] bool _isDuplicate(const RealtimeEvent &event);
    void _emit(RealtimeUIEventType type, const Json &data);
    static QCoro::Task<void> _alert(QPointer<RealtimeEventHandler> self, Json data, quint64 generation, bool phoneOrder);
    static QCoro::Task<void> _dispose(QPointer<RealtimeEventHandler> self);
    // The first ask for a store's list, until a list of it is taken.
    struct FirstAsk {
        qint64 askedAt = 0; // on _options.elapsed
        // The answer to the first ask, when it came but could not be taken (the owner was not
        // known yet, the session had ended): exactly what was waiting then.
        std::optional<QSet<QString>> firstList;
        // A read of it ended without a list (failed, or dropped across a change of store)
        // before any came: orders may have come since the ask.
        bool unanswered = false;
        // The platform's time when it was asked: the time of an answer less the time since
        // the ask, so a lower bound by the platform's own clock.
        std::optional<QDateTime> platformTime;
    };
    struct HeardOrders {
        QSet<QString> orders;      // order keys
        QSet<qint64> listedStores; // stores whose pending list has been read
        QHash<qint64, FirstAsk> asked;
    };
    // refreshed: the orders were told to refresh for what asked for the read already.
    void _requestRead(bool refreshed);
    static QCoro::Task<void> _readLoop(QPointer<RealtimeEventHandler> self, quint64 generation, bool refreshed);
    [[nodiscard]] static bool _sameSession(const QPointer<RealtimeEventHandler> &self, quint64 generation);
    void _apply(const PendingOrders &pending, quint64 generation, bool refresh);
    // The store's first list taken: marks what was waiting at the first ask as heard; true when
    // the rest of the list is news.
    bool _takeFirstList(HeardOrders &heard, const PendingOrders &pending);
    // A read of the store is about to ask the platform.
    void _noteAsk(std::optional<qint64> owner, qint64 store);
    // That read ended without its list being taken: `list` is the list when one came,
    // answeredAt the platform's time of the answer, if it answered.
    void _noteUntaken(std::optional<qint64> owner, qint64 store, const PendingOrders *list,
                      std::optional<QDateTime> answeredAt);
    [[nodiscard]] FirstAsk *_firstAsk(std::optional<qint64> owner, qint64 store);
    void _onUnheardTick();
    [[nodiscard]] std::optional<qint64> _currentOwner() const;
    // The orders the owner has heard (those heard while no owner was known join the first
    // owner known).
    HeardOrders &_heardBy(std::optional<qint64> owner);

    RealtimeEventSource &_core;
    OrderAudioService &_audio;
    AppNotificationService &_notifications;
    RealtimeEventHandlerOptions _options;
    QList<QMetaObject::Connection> _subscriptions;
    bool _initialized = false;
    quint64 _generation = 0;
    QHash<QString, qint64> _recentEvents; // on _options.elapsed
    // By owner, for the whole run (in memory only).
    QHash<qint64, HeardOrders> _heard;
    // The owner and store this session last settled on.
    std::optional<std::pair<qint64, qint64>> _followed;
    // A read is under way; another was asked for meanwhile (it follows, once), and whether
    // everything that asked for it had refreshed the orders already.
    bool _reading = false;
    bool _readAgain = false;
    bool _readAgainRefreshed = true;
    QTimer _unheardTimer;
    // Finished when the session ends or the handler goes: a read waiting for its retry ends then.
    std::shared_ptr<Completion> _sessionEnd = std::make_shared<Completion>();
    std::optional<qint64> _unheardStore; // the active store last found unheard, told once
};

} // namespace velmora
