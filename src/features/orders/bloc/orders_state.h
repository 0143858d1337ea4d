#pragma once

#include "core/enums/orders_status.h"
#include "core/enums/state_status.h"
#include "features/orders/data/enums/order_filter_type.h"
#include "features/orders/data/models/order_summary.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace velmora {

// One list of orders. Every change makes a new object, so a view that holds the old one
// can tell by identity that the list changed. A large list (thousands of orders or of their
// lines) is let go on a worker once nothing holds it: freeing one took the window's thread
// tens of milliseconds.
using OrderList = std::shared_ptr<const QList<OrderSummary>>;

[[nodiscard]] OrderList makeOrderList(QList<OrderSummary> orders = {});

// A list that holds each order once: where an answer (or pages read at different times)
// names the same order again, it stays where it first stood, with the data read last.
[[nodiscard]] OrderList makeUniqueOrderList(QList<OrderSummary> orders);
// The same, made on a worker for a list of hundreds of orders or more (the list moved in,
// the result moved back): telling 20,000 orders apart held the window.
[[nodiscard]] QCoro::Task<OrderList> makeUniqueOrderListAnywhere(QList<OrderSummary> orders);

// The seen mark the holder writes at once, before (or instead of) the server's.
inline const QString kLocalSeenMark = QStringLiteral("local-seen");

// The state of the orders pages: today's two lists, the history pages with their filter,
// the in-flight flags of status changes and the seen reports.
struct OrdersState {
    bool isLoadingMore = false;    // a further history page loads
    bool isLoadingConfirm = false; // at least one confirm is in flight
    bool isLoadingReject = false;  // at least one reject is in flight
    OrderList orders = makeOrderList();         // the history pages loaded so far
    OrderList pendingOrders = makeOrderList();  // today's pending orders, in server order
    OrderList acceptedOrders = makeOrderList(); // today's accepted orders, in server order
    OrderFilterType filterType = OrderFilterType::today;
    std::optional<QString> error;         // a load failure shown in place of a list
    std::optional<QString> markSeenError; // the last failed seen report; never cleared
    QSet<QString> pendingSeenIds;         // order keys whose seen report runs
    QSet<QString> failedSeenIds;          // order keys whose seen report failed
    std::optional<QDateTime> from;
    std::optional<QDateTime> to;
    std::optional<OrderStatus> orderStatus; // none: every status
    StateStatus stateStatus = StateStatus::initial;
    int currentPage = 0; // the last history page loaded
    int lastPage = 1;    // the last history page that exists
    std::optional<QString> uiMessage; // shown once as a snack bar

    [[nodiscard]] int pendingCount() const { return int(pendingOrders->size()); }
    [[nodiscard]] int acceptedCount() const { return int(acceptedOrders->size()); }

    // A given value replaces its field; an omitted one keeps it, so error and uiMessage
    // stay until a flag clears them. A flag wins over a value given with it.
    struct Changes {
        std::optional<bool> isLoadingMore;
        std::optional<bool> isLoadingConfirm;
        std::optional<bool> isLoadingReject;
        OrderList orders;
        OrderList pendingOrders;
        OrderList acceptedOrders;
        std::optional<OrderFilterType> filterType;
        std::optional<QString> error;
        std::optional<QString> markSeenError;
        std::optional<QSet<QString>> pendingSeenIds;
        std::optional<QSet<QString>> failedSeenIds;
        std::optional<QDateTime> from;
        std::optional<QDateTime> to;
        std::optional<OrderStatus> orderStatus;
        std::optional<StateStatus> stateStatus;
        std::optional<int> currentPage;
        std::optional<int> lastPage;
        std::optional<QString> uiMessage;
        bool clearError = false;
        bool clearUiMessage = false;
        bool clearFrom = false;
        bool clearTo = false;
        bool clearStatus = false;
    };
    [[nodiscard]] OrdersState copyWith(Changes changes) const;

    // No value equality: every emit reaches the listeners, so a page that repeats a
    // validation message on each press shows it each time.
    friend bool operator==(const OrdersState &, const OrdersState &) { return false; }
};

} // namespace velmora
