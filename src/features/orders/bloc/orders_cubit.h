#pragma once

#include "core/bloc/cubit.h"
#include "core/utils/clock.h"
#include "features/orders/bloc/orders_state.h"
#include "features/orders/bloc/refresh_timer.h"
#include "features/orders/data/enums/order_action.h"
#include "features/orders/data/enums/reject_reason.h"

#include <QHash>
#include <QSet>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class OrderRepository;
class SeenQueueStorage;

// Which store the server answers for at this moment, as the app-wide store holder sees it.
struct OrdersStoreContext {
    std::optional<qint64> activeStoreId;
    bool switching = false; // a store switch is under way
};
using OrdersStoreReader = std::function<OrdersStoreContext()>;

// The state holder of the orders pages: today's pending and accepted lists of the active
// store, the paged and filtered history, status changes and seen marks. One holder serves
// the orders page, the filter page and the results page; it is their scope and may be
// deleted while a request runs (deleting closes it).
//
// Late answers are dropped: today loads keep a generation that every refresh request and
// every successful status change moves on; a history page is dropped when the active
// store changed since it was asked for, or a switch began.
// The holder's settings; the defaults are the product's.
struct OrdersCubitOptions {
    std::chrono::milliseconds refreshDelay{150}; // the coalescing of refresh requests
    std::unique_ptr<RefreshTimer> timer;         // a Qt timer when none is given
    Clock clock = systemClock();                 // the store's confirmation time
};

class OrdersCubit final : public Cubit<OrdersState> {
public:
    using Options = OrdersCubitOptions;

    OrdersCubit(OrderRepository &repository, SeenQueueStorage &seenQueue, OrdersStoreReader store = {},
                Options options = {}, QObject *parent = nullptr);
    ~OrdersCubit() override;

    // Publishes the state unless the holder is closed, then lets a waiting refresh start.
    void emit(OrdersState next) override;
    // Cancels the refresh timer; later emits and loads do nothing.
    void close() override;

    // A coalesced reload of both today lists, 150 ms after the first request. storeChanged
    // empties both lists at once; a given storeSwitchInProgress is kept until changed again.
    void requestRealtimeRefresh(bool storeChanged = false, std::optional<bool> storeSwitchInProgress = std::nullopt);
    // Both today lists now; a failure is a one-shot message over the kept lists.
    QCoro::Task<void> fetchTodayOrders();
    // One today list; a failure is an error in place of the list.
    QCoro::Task<void> fetchTodayPending();
    QCoro::Task<void> fetchTodayAccepted();
    // The first history page (refresh, or nothing loaded yet) or the next one.
    QCoro::Task<void> fetch(bool refresh = false);

    // Confirms or rejects an order of today's lists; true when the server accepted it.
    QCoro::Task<bool> orderStatus(OrderAction action, QString id, QString source, std::optional<int> minutes = std::nullopt,
                                  std::optional<RejectReason> reason = std::nullopt);
    // Shows the order as seen at once and reports it; a failure queues its key.
    QCoro::Task<void> markSeen(QString id, QString source);

    // The history filter; none of these loads anything.
    void setFilters(OrderFilterType type, std::optional<OrderStatus> status = std::nullopt);
    void setStatus(std::optional<OrderStatus> status);
    void setFromDate(QDateTime from);
    void setToDate(QDateTime to);
    void clearFrom();
    void clearTo();
    // Checks the date range on local calendar days; the message goes to uiMessage.
    bool validateFilters();

    // For tests and the benchmark: a refresh waits for its timer or for the running load.
    [[nodiscard]] bool hasPendingRefresh() const { return _refreshPending || _timer->isActive(); }
    [[nodiscard]] bool storeSwitchInProgress() const { return _storeSwitchInProgress; }

private:
    enum class TodayList { pending, accepted };

    void _schedule();
    void _onTimer();
    QCoro::Task<void> _fetchOne(TodayList list);
    void _publishLoadingFlags();
    [[nodiscard]] bool _todayLoadBlocked() const;
    [[nodiscard]] OrdersStoreContext _storeNow() const;
    [[nodiscard]] QStringList _readSeenQueue() const;

    OrderRepository &_repository;
    SeenQueueStorage &_seenQueue;
    OrdersStoreReader _store;
    std::chrono::milliseconds _refreshDelay;
    std::unique_ptr<RefreshTimer> _timer;
    Clock _clock;

    QSet<QString> _seenInFlight;
    QHash<QString, OrderAction> _statusInFlight;
    QSet<QString> _updatedOrderKeys;
    quint64 _refreshGeneration = 0;
    bool _refreshPending = false;
    bool _storeSwitchInProgress = false;
};

} // namespace velmora
