/*
 * Builds the shared order lists and derives one state from another. Both ways to a unique list end
 * in makeOrderList, which picks how the list will be freed; the task version only decides where
 * that work runs. copyWith leaves its source untouched, and lists that are not replaced stay
 * shared between the two states.
 */
#include "features/orders/bloc/orders_state.h"

#include "core/async/workers.h"

#include <QHash>

namespace velmora {

namespace {

// Orders from which a list is made unique on a worker.
constexpr qsizetype kUniqueOnWorker = 500;

} // namespace

OrderList makeOrderList(QList<OrderSummary> orders)
{
    // Counts orders and their lines, so 10 orders with 30 products weigh 40. This must come before
    // the move below, which takes the list away.
    qsizetype parts = orders.size();
    for (const OrderSummary &order : std::as_const(orders))
        parts += order.products.size() + order.details.size() + order.extras.size();
    auto *list = new const QList<OrderSummary>(std::move(orders));
    if (parts < kReleasedOnWorker)
        return OrderList(list);
    return OrderList(list, [](const QList<OrderSummary> *gone) { releaseOnWorker(gone); });
}

OrderList makeUniqueOrderList(QList<OrderSummary> orders)
{
    // Maps each key to its slot in the compacted front part of the list.
    QHash<QString, qsizetype> at;
    at.reserve(orders.size());
    qsizetype kept = 0;
    for (qsizetype i = 0; i < orders.size(); ++i) {
        const QString key = orders[i].key();
        const auto first = at.constFind(key);
        if (first != at.constEnd()) {
            // Keys A, B, A, C: the second A overwrites slot 0, C moves from 3 to slot 2, and the
            // list is cut to 3.
            orders[*first] = std::move(orders[i]);
            continue;
        }
        at.insert(key, kept);
        // Until the first duplicate, kept equals i and the order already stands in its place.
        if (kept != i)
            orders[kept] = std::move(orders[i]);
        ++kept;
    }
    if (kept != orders.size())
        orders.resize(kept);
    return makeOrderList(std::move(orders));
}

QCoro::Task<OrderList> makeUniqueOrderListAnywhere(QList<OrderSummary> orders)
{
    const bool many = orders.size() >= kUniqueOnWorker;
    return onWorkerIf(many, Workers::answers, [orders = std::move(orders)]() mutable {
        return makeUniqueOrderList(std::move(orders));
    });
}

OrdersState OrdersState::copyWith(Changes c) const
{
    OrdersState next = *this;
    if (c.isLoadingMore)
        next.isLoadingMore = *c.isLoadingMore;
    if (c.isLoadingConfirm)
        next.isLoadingConfirm = *c.isLoadingConfirm;
    if (c.isLoadingReject)
        next.isLoadingReject = *c.isLoadingReject;
    // A null list pointer means no change; an empty list has to be passed as a real object.
    if (c.orders)
        next.orders = std::move(c.orders);
    if (c.pendingOrders)
        next.pendingOrders = std::move(c.pendingOrders);
    if (c.acceptedOrders)
        next.acceptedOrders = std::move(c.acceptedOrders);
    if (c.filterType)
        next.filterType = *c.filterType;
    if (c.error)
        next.error = std::move(c.error);
    if (c.markSeenError)
        next.markSeenError = std::move(c.markSeenError);
    if (c.pendingSeenIds)
        next.pendingSeenIds = std::move(*c.pendingSeenIds);
    if (c.failedSeenIds)
        next.failedSeenIds = std::move(*c.failedSeenIds);
    if (c.from)
        next.from = std::move(c.from);
    if (c.to)
        next.to = std::move(c.to);
    if (c.orderStatus)
        next.orderStatus = c.orderStatus;
    if (c.stateStatus)
        next.stateStatus = *c.stateStatus;
    if (c.currentPage)
        next.currentPage = *c.currentPage;
    if (c.lastPage)
        next.lastPage = *c.lastPage;
    if (c.uiMessage)
        next.uiMessage = std::move(c.uiMessage);
    // The clear flags run after the values, which is what lets a flag win.
    if (c.clearError)
        next.error.reset();
    if (c.clearUiMessage)
        next.uiMessage.reset();
    if (c.clearFrom)
        next.from.reset();
    if (c.clearTo)
        next.to.reset();
    if (c.clearStatus)
        next.orderStatus.reset();
    return next;
}

} // namespace velmora
