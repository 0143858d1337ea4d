#pragma once

#include "core/services/realtime/realtime_event_handler.h"
#include "features/orders/domain/order_repository.h"

#include <functional>

namespace velmora {

class ApiService;

// A result with the platform's own time of the answer it came from (its Date header), if any.
template <typename T>
struct DatedResult {
    ApiResult<T> result;
    std::optional<QDateTime> answeredAt;
};

class OrderRepositoryImpl final : public OrderRepository {
public:
    explicit OrderRepositoryImpl(ApiService &api);

    QCoro::Task<ApiResult<QList<OrderSummary>>> getOrdersTodayPending() override;
    QCoro::Task<ApiResult<QList<OrderSummary>>> getOrdersTodayAccepted() override;
    QCoro::Task<ApiResult<PaginatedResponse<OrderSummary>>> getOrders(int page, std::optional<QDateTime> from,
                                                                      std::optional<QString> status,
                                                                      std::optional<QDateTime> to,
                                                                      QString type) override;
    QCoro::Task<ApiResult<bool>> updateStatus(OrderAction action, std::optional<int> minutes, QString id,
                                              std::optional<RejectReason> reason, QString source) override;
    QCoro::Task<ApiResult<bool>> markSeen(QString id, QString source) override;

    // Today's pending orders, each as the platform sent it: the fields only an alert reads
    // (a pre-order's preparation start) are kept. Read by the same rules as the list.
    QCoro::Task<ApiResult<QList<Json>>> getOrdersTodayPendingData();
    // The same with the platform's own time of its answer, failed or not.
    QCoro::Task<DatedResult<QList<Json>>> getOrdersTodayPendingDated();

    // How an answer body becomes orders: a today list and a history page. Both throw on a
    // malformed body or order, which fails the whole answer.
    [[nodiscard]] static QList<OrderSummary> readOrderList(const Json &body);
    [[nodiscard]] static PaginatedResponse<OrderSummary> readOrderPage(const Json &body);
    [[nodiscard]] static QList<Json> readOrderData(const Json &body);

private:
    QCoro::Task<ApiResult<QList<OrderSummary>>> _todayList(QString path);
    QCoro::Task<ApiResult<bool>> _change(QCoro::Task<HttpResponse> request);

    ApiService &_api;
};

// The active store's pending orders for the alerts that catch up after a reconnection, as
// the data of a new-order event. activeStore gives the store the platform answers for, none
// while no store is settled; a list read across a change of store is not that store's.
// Throws when the list could not be read.
QCoro::Task<std::optional<PendingOrders>> readPendingOrdersForAlerts(OrderRepositoryImpl &repository,
                                                                     std::function<std::optional<qint64>()> activeStore);

} // namespace velmora
