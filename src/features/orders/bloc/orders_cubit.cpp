/*
 * Loads today's pending and accepted orders and a paged, filtered history, and carries out status
 * changes and seen marks. A request publishes a changed copy of state() through emit(), awaits the
 * repository, and checks that the cubit still exists before using it again. Today loads and a
 * history load from page one share stateStatus, so one holds back the other. Refresh requests
 * raise _refreshGeneration, which lets a running today load notice that its lists are out of date.
 * Since emit() also calls _schedule(), a waiting refresh gets its timer once a load ends.
 */
#include "features/orders/bloc/orders_cubit.h"

#include "core/async/fire_and_forget.h"
#include "core/data/seen_queue_storage.h"
#include "core/utils/date_time_format.h"
#include "core/utils/error_info.h"
#include "features/orders/domain/order_repository.h"
#include "features/orders/domain/texts.h"

#include <QPointer>

namespace velmora {

namespace {

// An empty message counts as none, so callers can chain value_or and end at a fixed text instead
// of showing a blank error.
template <typename T>
std::optional<QString> messageOf(const ApiResult<T> &result)
{
    if (result.message && !result.message->isEmpty())
        return result.message;
    return std::nullopt;
}

// Works only inside a catch block, since std::current_exception() is null elsewhere.
QString currentErrorText()
{
    return describeException(std::current_exception()).text;
}

// A new list in which every unseen copy of the order carries the local mark; the old
// list itself when no copy changed.
OrderList markedSeen(const OrderList &list, const QString &id, const QString &source, bool *changed)
{
    // Works on a copy, because the list behind the pointer may still be shared with earlier
    // states.
    QList<OrderSummary> next = *list;
    bool any = false;
    for (OrderSummary &order : next) {
        if (order.isSameOrder(id, source) && !order.isSeen()) {
            order = order.copyWith(std::nullopt, kLocalSeenMark);
            any = true;
        }
    }
    if (!any)
        return list;
    *changed = true;
    return makeOrderList(std::move(next));
}

// Returns a copy and not a pointer into the list, so the result stays valid across a co_await
// during which the state may be replaced.
std::optional<OrderSummary> findIn(const OrderList &list, const QString &id, const QString &source)
{
    for (const OrderSummary &order : *list)
        if (order.isSameOrder(id, source))
            return order;
    return std::nullopt;
}

} // namespace

// Timer and clock can be passed in through the options; a missing one is replaced by the Qt timer
// or the system clock. The store reader may be empty too, which _storeNow() handles.
OrdersCubit::OrdersCubit(OrderRepository &repository, SeenQueueStorage &seenQueue, OrdersStoreReader store,
                         Options options, QObject *parent)
    : Cubit<OrdersState>(OrdersState{}, parent)
    , _repository(repository)
    , _seenQueue(seenQueue)
    , _store(std::move(store))
    , _refreshDelay(options.refreshDelay)
    , _timer(options.timer ? std::move(options.timer) : std::make_unique<QtRefreshTimer>())
    , _clock(options.clock ? std::move(options.clock) : systemClock())
{
}

OrdersCubit::~OrdersCubit()
{
    // Cancels the timer while the members still exist; its callback holds a plain this. If close()
    // already ran, this call returns at once.
    close();
}

// Every state change passes through here, which makes it the place where a waiting refresh is
// noticed. After close() it does nothing, so code that resumes late may call it without asking
// first.
void OrdersCubit::emit(OrdersState next)
{
    if (isClosed())
        return;
    // A listener may delete the cubit while the state is being delivered, so _schedule() runs only
    // if it is still there.
    QPointer<OrdersCubit> self(this);
    Cubit<OrdersState>::emit(std::move(next));
    if (self)
        _schedule();
}

void OrdersCubit::close()
{
    if (isClosed())
        return;
    // The timer goes first, so no refresh can fire once the cubit counts as closed.
    _timer->cancel();
    _refreshPending = false;
    Cubit<OrdersState>::close();
}

// ---- coalesced refresh ----------------------------------------------------------------------

void OrdersCubit::requestRealtimeRefresh(bool storeChanged, std::optional<bool> storeSwitchInProgress)
{
    if (isClosed())
        return;
    if (storeSwitchInProgress)
        _storeSwitchInProgress = *storeSwitchInProgress;
    // A today load already under way will find a different number after its await and discard its
    // lists.
    ++_refreshGeneration;
    _refreshPending = true;
    // The old store's orders are taken off the screen at once instead of staying until the new
    // ones arrive.
    if (storeChanged)
        emit(state().copyWith({.pendingOrders = makeOrderList(), .acceptedOrders = makeOrderList()}));
    _schedule();
}

void OrdersCubit::_schedule()
{
    // A running timer is not restarted, so a steady stream of requests cannot push the refresh
    // back for ever: the delay counts from the request that started it. While a load runs nothing
    // is started; the emit that ends the load comes back here.
    if (isClosed() || _storeSwitchInProgress || !_refreshPending || state().stateStatus == StateStatus::loading
        || _timer->isActive())
        return;
    _timer->start(_refreshDelay, [this] { _onTimer(); });
}

void OrdersCubit::_onTimer()
{
    if (isClosed())
        return;
    // Otherwise the request waits for the next emit or request to start the timer again.
    if (_storeSwitchInProgress || !_refreshPending || state().stateStatus == StateStatus::loading)
        return;
    // Cleared before the load starts, so a request that arrives during the load sets it again and
    // leads to another refresh afterwards.
    _refreshPending = false;
    fireAndForget(fetchTodayOrders(), QStringLiteral("orders.refresh"));
}

// Shared entry check of the today loads. A blocked call returns without remembering anything; only
// requestRealtimeRefresh() leaves a request waiting.
bool OrdersCubit::_todayLoadBlocked() const
{
    return isClosed() || _storeSwitchInProgress || state().stateStatus == StateStatus::loading;
}

// ---- today's lists --------------------------------------------------------------------------

QCoro::Task<void> OrdersCubit::fetchTodayOrders()
{
    if (_todayLoadBlocked())
        co_return;
    QPointer<OrdersCubit> self(this);
    // Taken before the first emit and await, so any rise from here on marks the answer as
    // outdated.
    const quint64 generation = _refreshGeneration;
    emit(state().copyWith({.stateStatus = StateStatus::loading, .clearError = true}));
    try {
        // Both requests are under way before either answer is awaited.
        QCoro::Task<ApiResult<QList<OrderSummary>>> pendingRequest = _repository.getOrdersTodayPending();
        QCoro::Task<ApiResult<QList<OrderSummary>>> acceptedRequest = _repository.getOrdersTodayAccepted();
        ApiResult<QList<OrderSummary>> pending = co_await std::move(pendingRequest);
        ApiResult<QList<OrderSummary>> accepted = co_await std::move(acceptedRequest);
        // Each list moved, not copied, and made unique where a long one holds no window.
        OrderList pendingOrders;
        OrderList acceptedOrders;
        // Only when both answers succeeded are the lists prepared; one failure leaves both lists
        // on show as they were. A successful answer without data counts as an empty list.
        if (pending.isSuccess && accepted.isSuccess) {
            QCoro::Task<OrderList> pendingUnique =
                makeUniqueOrderListAnywhere(pending.data ? std::move(*pending.data) : QList<OrderSummary>{});
            QCoro::Task<OrderList> acceptedUnique =
                makeUniqueOrderListAnywhere(accepted.data ? std::move(*accepted.data) : QList<OrderSummary>{});
            pendingOrders = co_await std::move(pendingUnique);
            acceptedOrders = co_await std::move(acceptedUnique);
        }
        // The pointer is tested first, because isClosed() may not be called on a deleted cubit.
        if (!self || isClosed())
            co_return;
        // For example, a load starts at generation 4 and a realtime request raises it to 5: 4 !=
        // 5, so the lists are dropped. Setting success ends the loading state, and that emit lets
        // _schedule() start the timer for the waiting request.
        if (generation != _refreshGeneration) {
            // A later request or a status change made these lists stale.
            emit(state().copyWith({.stateStatus = StateStatus::success, .clearError = true}));
            co_return;
        }
        if (!pending.isSuccess || !accepted.isSuccess) {
            // The pending answer's message is tried first, then the accepted one's, then the fixed
            // text.
            const QString message = messageOf(pending).value_or(messageOf(accepted).value_or(order_texts::kLoadFailed));
            emit(state().copyWith({.stateStatus = StateStatus::failure, .uiMessage = message}));
            co_return;
        }
        emit(state().copyWith({.pendingOrders = std::move(pendingOrders),
                               .acceptedOrders = std::move(acceptedOrders),
                               .stateStatus = StateStatus::success}));
    } catch (...) {
        if (!self || isClosed())
            co_return;
        const bool stale = generation != _refreshGeneration;
        // Both outcomes leave the loading state. Staying in it would block every later today load
        // and history load.
        emit(state().copyWith({.stateStatus = stale ? StateStatus::success : StateStatus::failure,
                               .uiMessage = order_texts::kNetworkOrServerError}));
    }
}

QCoro::Task<void> OrdersCubit::fetchTodayPending()
{
    return _fetchOne(TodayList::pending);
}

QCoro::Task<void> OrdersCubit::fetchTodayAccepted()
{
    return _fetchOne(TodayList::accepted);
}

// Loads one of the two lists with the same entry check and generation test as fetchTodayOrders(),
// but reports failure in error instead of uiMessage.
QCoro::Task<void> OrdersCubit::_fetchOne(TodayList list)
{
    if (_todayLoadBlocked())
        co_return;
    QPointer<OrdersCubit> self(this);
    const quint64 generation = _refreshGeneration;
    emit(state().copyWith({.stateStatus = StateStatus::loading, .clearError = true}));
    try {
        QCoro::Task<ApiResult<QList<OrderSummary>>> request = list == TodayList::pending
                                                                  ? _repository.getOrdersTodayPending()
                                                                  : _repository.getOrdersTodayAccepted();
        ApiResult<QList<OrderSummary>> result = co_await std::move(request);
        OrderList orders;
        // Without data orders stays null and is treated below as a failure, unlike in
        // fetchTodayOrders(), where missing data means an empty list.
        if (result.isSuccess && result.data) {
            QCoro::Task<OrderList> unique = makeUniqueOrderListAnywhere(std::move(*result.data));
            orders = co_await std::move(unique);
        }
        if (!self || isClosed())
            co_return;
        if (generation != _refreshGeneration) {
            emit(state().copyWith({.stateStatus = StateStatus::success, .clearError = true}));
            co_return;
        }
        if (!result.isSuccess || !orders) {
            emit(state().copyWith(
                {.error = messageOf(result).value_or(order_texts::kLoadFailed), .stateStatus = StateStatus::failure}));
            co_return;
        }
        OrdersState::Changes changes{.stateStatus = StateStatus::success, .clearError = true};
        // Only the requested list is set in the changes; the other one keeps its present content.
        if (list == TodayList::pending)
            changes.pendingOrders = std::move(orders);
        else
            changes.acceptedOrders = std::move(orders);
        emit(state().copyWith(std::move(changes)));
    } catch (...) {
        if (!self || isClosed())
            co_return;
        if (generation != _refreshGeneration)
            emit(state().copyWith({.stateStatus = StateStatus::success, .clearError = true}));
        else
            emit(state().copyWith({.error = order_texts::kNetworkOrServerError, .stateStatus = StateStatus::failure}));
    }
}

// ---- history --------------------------------------------------------------------------------

OrdersStoreContext OrdersCubit::_storeNow() const
{
    return _store ? _store() : OrdersStoreContext{};
}

// An unreadable queue counts as empty, so history still loads; seen marks then come from the
// server and the id sets in the state.
QStringList OrdersCubit::_readSeenQueue() const
{
    try {
        return _seenQueue.read();
    } catch (...) {
        return {};
    }
}

// Loads the first page or appends the next one. Without refresh it still starts over when the list
// is empty, and does nothing once the last page is reached.
QCoro::Task<void> OrdersCubit::fetch(bool refresh)
{
    if (isClosed() || state().stateStatus == StateStatus::loading || state().isLoadingMore)
        co_return;
    const bool startOver = refresh || state().orders->isEmpty();
    if (!startOver && state().currentPage >= state().lastPage)
        co_return;
    // The server answers for the store it holds active when it reads the request: while
    // that is changing there is nothing meaningful to ask for.
    const OrdersStoreContext askedFor = _storeNow();
    if (askedFor.switching)
        co_return;

    QPointer<OrdersCubit> self(this);
    // With page 2 of 5 loaded, the next call asks for page 3; at page 5 of 5 the check above has
    // already returned.
    const int page = startOver ? 1 : state().currentPage + 1;
    // Starting over empties the list and uses stateStatus, which also holds back today loads. A
    // further page sets only isLoadingMore, so the rows stay and today loads may run beside it.
    if (startOver)
        emit(state().copyWith({.orders = makeOrderList(), .stateStatus = StateStatus::loading, .clearError = true}));
    else
        emit(state().copyWith({.isLoadingMore = true}));

    const OrdersState &asked = state();
    const std::optional<QString> statusName
        = asked.orderStatus ? std::optional<QString>(orderStatusName(*asked.orderStatus)) : std::nullopt;
    ApiResult<PaginatedResponse<OrderSummary>> result = co_await _repository.getOrders(
        page, asked.from, statusName, asked.to, orderFilterTypeName(asked.filterType));
    if (!self || isClosed())
        co_return;

    const OrdersStoreContext now = _storeNow();
    // The store is compared with the one read before the request. When starting over, the state
    // goes back to how it was before a first load; for a further page the rows already shown are
    // left alone.
    if (now.switching || now.activeStoreId != askedFor.activeStoreId) {
        // A page of another store: nothing of it is shown; the results page asks again.
        if (startOver)
            emit(state().copyWith({.isLoadingMore = false, .orders = makeOrderList(), .stateStatus = StateStatus::initial,
                                   .currentPage = 0, .lastPage = 1}));
        else
            emit(state().copyWith({.isLoadingMore = false}));
        co_return;
    }

    if (result.isSuccess && result.data) {
        // Read after the await, so rows changed in the meantime, such as new seen marks, are kept.
        // An order that turns up on two pages is reduced to one by makeUniqueOrderList below.
        QList<OrderSummary> orders = startOver ? QList<OrderSummary>{} : *state().orders;
        orders.append(result.data->data);
        const QStringList queue = _readSeenQueue();
        const OrdersState &s = state();
        for (OrderSummary &order : orders) {
            if (order.isSeen())
                continue;
            const QString key = order.key();
            // The server may not know of a mark yet: it can be under way, failed, or still in the
            // stored queue. The queue is searched for the full key and for the bare id, as it may
            // hold either form.
            if (s.pendingSeenIds.contains(key) || s.failedSeenIds.contains(key) || queue.contains(key)
                || queue.contains(order.id))
                order = order.copyWith(std::nullopt, kLocalSeenMark);
        }
        // A further page can finish while a today load runs; that load keeps its status.
        const StateStatus nextStatus = !startOver && s.stateStatus == StateStatus::loading ? StateStatus::loading
                                                                                           : StateStatus::success;
        emit(s.copyWith({.isLoadingMore = false,
                         .orders = makeUniqueOrderList(std::move(orders)),
                         .stateStatus = nextStatus,
                         .currentPage = int(result.data->currentPage.value_or(page)),
                         .lastPage = int(result.data->lastPage.value_or(page)),
                         .clearError = true}));
        co_return;
    }
    const QString message = messageOf(result).value_or(order_texts::kLoadFailed);
    // A failed first page is an error state of its own. A failed further page keeps the rows and
    // shows a message; currentPage is unchanged, so the next call asks for the same page again.
    if (startOver)
        emit(state().copyWith({.isLoadingMore = false, .error = message, .stateStatus = StateStatus::failure}));
    else
        emit(state().copyWith({.isLoadingMore = false, .uiMessage = message}));
}

// ---- status changes -------------------------------------------------------------------------

void OrdersCubit::_publishLoadingFlags()
{
    // The flags cover all orders in flight together. With two confirms running, the end of the
    // first leaves isLoadingConfirm true until the second is done too.
    bool confirming = false;
    bool rejecting = false;
    for (OrderAction action : std::as_const(_statusInFlight)) {
        confirming = confirming || action == OrderAction::confirm;
        rejecting = rejecting || action == OrderAction::reject;
    }
    emit(state().copyWith({.isLoadingConfirm = confirming, .isLoadingReject = rejecting}));
}

// Checks the input, sends the change and, once the server accepts it, edits today's lists locally
// without a reload. Returns true only for an accepted change; refused input sets a message and
// sends nothing.
QCoro::Task<bool> OrdersCubit::orderStatus(OrderAction action, QString id, QString source, std::optional<int> minutes,
                                           std::optional<RejectReason> reason)
{
    if (isClosed())
        co_return false;
    // A platform-delivered order the platform accepted still waits for the store's own
    // confirmation in the accepted list, so both lists are searched.
    std::optional<OrderSummary> found = findIn(state().pendingOrders, id, source);
    if (!found)
        found = findIn(state().acceptedOrders, id, source);

    // Confirming needs a preparation time unless the order was found and is delivered by the
    // platform. An order in neither list therefore needs minutes as well.
    if (action == OrderAction::confirm && !minutes && !(found && found->isDeliveryByPlatform)) {
        emit(state().copyWith({.uiMessage = order_texts::kChooseMinutes}));
        co_return false;
    }
    if (action == OrderAction::reject && !reason) {
        emit(state().copyWith({.uiMessage = order_texts::kChooseRejectReason}));
        co_return false;
    }
    const QString key = orderKey(source, id);
    // A key enters this set only after success, so a failed attempt can be repeated while a
    // completed one is not sent twice.
    if (_updatedOrderKeys.contains(key)) {
        emit(state().copyWith({.uiMessage = order_texts::kAlreadyUpdated}));
        co_return false;
    }
    // A second tap while the first request runs is dropped without a message.
    if (_statusInFlight.contains(key))
        co_return false;

    QPointer<OrdersCubit> self(this);
    _statusInFlight.insert(key, action);
    _publishLoadingFlags();
    emit(state().copyWith({.clearUiMessage = true}));

    bool accepted = false;
    try {
        const ApiResult<bool> result = co_await _repository.updateStatus(action, minutes, id, reason, source);
        if (!self)
            co_return false;
        // A successful answer must also carry true; missing data counts as a refusal.
        if (result.isSuccess && result.data.value_or(false)) {
            _updatedOrderKeys.insert(key);
            ++_refreshGeneration; // a today list fetched before this change must not bring it back
            const OrdersState &s = state();
            QList<OrderSummary> pending;
            for (const OrderSummary &order : *s.pendingOrders)
                if (!order.isSameOrder(id, source))
                    pending.append(order);
            OrderList acceptedList = s.acceptedOrders;
            if (action == OrderAction::confirm && found) {
                const QString confirmedAt = formatIsoLocalDateTime(_clock());
                // An order already in the accepted list is updated in place and keeps its
                // position. One coming from the pending list is put in front with status accepted.
                // Without minutes, an empty optional is passed for that field.
                if (findIn(s.acceptedOrders, id, source)) {
                    QList<OrderSummary> next = *s.acceptedOrders;
                    for (OrderSummary &order : next)
                        if (order.isSameOrder(id, source))
                            order = order.copyWith(std::nullopt, std::nullopt, confirmedAt,
                                                   minutes ? std::optional<qint64>(*minutes) : std::nullopt);
                    acceptedList = makeOrderList(std::move(next));
                } else {
                    QList<OrderSummary> next{found->copyWith(OrderStatus::accepted, std::nullopt, confirmedAt,
                                                             minutes ? std::optional<qint64>(*minutes) : std::nullopt)};
                    next.append(*s.acceptedOrders);
                    acceptedList = makeOrderList(std::move(next));
                }
            }
            emit(s.copyWith({.pendingOrders = makeOrderList(std::move(pending)), .acceptedOrders = acceptedList}));
            accepted = true;
        } else {
            emit(state().copyWith({.uiMessage = messageOf(result).value_or(order_texts::kStatusUpdateFailed)}));
            const int code = result.statusCode.value_or(0);
            if (code == 404 || code == 409 || code == 422) {
                // The order changed elsewhere: show the lists as the server now holds them.
                co_await fetchTodayOrders();
                if (!self)
                    co_return false;
            }
        }
    } catch (...) {
        if (!self)
            co_return false;
        emit(state().copyWith({.uiMessage = currentErrorText()}));
    }
    // Reached after success, refusal and exception alike, so the order can be tried again and the
    // flags drop. The early returns above skip it only when the cubit is gone.
    _statusInFlight.remove(key);
    _publishLoadingFlags();
    co_return accepted;
}

// ---- seen marks -----------------------------------------------------------------------------

QCoro::Task<void> OrdersCubit::markSeen(QString id, QString source)
{
    if (isClosed())
        co_return;
    const OrdersState &s = state();
    std::optional<OrderSummary> found = findIn(s.pendingOrders, id, source);
    if (!found)
        found = findIn(s.acceptedOrders, id, source);
    if (!found)
        found = findIn(s.orders, id, source);
    if (!found)
        co_return;
    // The source comes from the order that was found, not from the argument, so the key matches
    // order.key() used in fetch().
    const QString key = orderKey(found->source, id);
    if (_seenInFlight.contains(key))
        co_return;
    _seenInFlight.insert(key);

    bool changed = false;
    OrdersState::Changes shown{.pendingOrders = markedSeen(s.pendingOrders, id, source, &changed),
                               .acceptedOrders = markedSeen(s.acceptedOrders, id, source, &changed)};
    shown.orders = markedSeen(s.orders, id, source, &changed);
    QSet<QString> pendingIds = s.pendingSeenIds;
    pendingIds.insert(key);
    // A new attempt takes the key out of the failed set, so it is not listed as pending and failed
    // at once.
    QSet<QString> failedIds = s.failedSeenIds;
    failedIds.remove(key);
    shown.pendingSeenIds = std::move(pendingIds);
    shown.failedSeenIds = std::move(failedIds);
    emit(s.copyWith(std::move(shown)));

    // The queue outlives this holder, so a failure is still recorded when the page is gone;
    // a report that ends after the queue went (at the program's end) records nothing.
    QPointer<OrdersCubit> self(this);
    SeenQueueStorage &queue = _seenQueue;
    const std::weak_ptr<const void> queueAlive = queue.lifetime();
    // Captures the queue and its lifetime token but not this, so it can run after the cubit is
    // gone. An error while storing is swallowed, so that settle() still runs.
    auto queueFailure = [&queue, queueAlive, key] {
        if (queueAlive.expired())
            return;
        try {
            queue.add(key);
        } catch (...) {
        }
    };
    // Captures a plain this, so callers must test self first. It moves the key out of the pending
    // set and into or out of the failed one, then allows a new attempt for this order.
    auto settle = [this, key](bool failed, std::optional<QString> message) {
        QSet<QString> pending = state().pendingSeenIds;
        pending.remove(key);
        QSet<QString> failedSet = state().failedSeenIds;
        if (failed)
            failedSet.insert(key);
        else
            failedSet.remove(key);
        emit(state().copyWith({.markSeenError = std::move(message),
                               .pendingSeenIds = std::move(pending),
                               .failedSeenIds = std::move(failedSet)}));
        _seenInFlight.remove(key);
    };

    try {
        const ApiResult<bool> result = co_await _repository.markSeen(id, source);
        if (result.isSuccess) {
            // Both forms are removed, since fetch() accepts either as a seen mark. Each removal
            // has its own try block, so an error on one does not keep the other from being tried.
            for (const QString &entry : {id, key}) {
                if (queueAlive.expired())
                    break;
                try {
                    queue.remove(entry);
                } catch (...) {
                }
            }
            if (self)
                settle(false, std::nullopt);
        } else {
            queueFailure();
            if (self)
                settle(true, messageOf(result).value_or(order_texts::kSeenFailed));
        }
    } catch (...) {
        queueFailure();
        if (self)
            settle(true, order_texts::kSeenNetworkError);
    }
}

// ---- filters --------------------------------------------------------------------------------

void OrdersCubit::setFilters(OrderFilterType type, std::optional<OrderStatus> status)
{
    emit(state().copyWith({.filterType = type, .orderStatus = status, .clearUiMessage = true}));
}

void OrdersCubit::setStatus(std::optional<OrderStatus> status)
{
    // An empty optional in the changes does not remove a value, so dropping the status needs the
    // separate clearStatus flag. clearFrom() and clearTo() work the same way.
    if (status)
        emit(state().copyWith({.orderStatus = status, .clearUiMessage = true}));
    else
        emit(state().copyWith({.clearUiMessage = true, .clearStatus = true}));
}

void OrdersCubit::setFromDate(QDateTime from)
{
    emit(state().copyWith({.from = std::move(from), .clearUiMessage = true}));
}

void OrdersCubit::setToDate(QDateTime to)
{
    emit(state().copyWith({.to = std::move(to), .clearUiMessage = true}));
}

void OrdersCubit::clearFrom()
{
    emit(state().copyWith({.clearUiMessage = true, .clearFrom = true}));
}

void OrdersCubit::clearTo()
{
    emit(state().copyWith({.clearUiMessage = true, .clearTo = true}));
}

// Reports the first problem found as uiMessage: start missing, end missing, then start after end.
// When all is well it clears an earlier message. It does not start a search itself.
bool OrdersCubit::validateFilters()
{
    const OrdersState &s = state();
    if (!s.from) {
        emit(s.copyWith({.uiMessage = order_texts::kFromMissing}));
        return false;
    }
    if (!s.to) {
        emit(s.copyWith({.uiMessage = order_texts::kToMissing}));
        return false;
    }
    // Calendar days in local time: the times of day do not count.
    if (s.from->toLocalTime().date() > s.to->toLocalTime().date()) {
        emit(s.copyWith({.uiMessage = order_texts::kFromAfterTo}));
        return false;
    }
    emit(s.copyWith({.clearUiMessage = true}));
    return true;
}

} // namespace velmora
