#pragma once

#include "features/orders/domain/order_repository.h"

namespace velmora {

class ApiService;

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

    // How an answer body becomes orders: a today list and a history page. Both throw on a
    // malformed body or order, which fails the whole answer.
    [[nodiscard]] static QList<OrderSummary> readOrderList(const Json &body);
    [[nodiscard]] static PaginatedResponse<OrderSummary> readOrderPage(const Json &body);

private:
    QCoro::Task<ApiResult<QList<OrderSummary>>> _todayList(QString path);
    QCoro::Task<ApiResult<bool>> _change(QCoro::Task<HttpResponse> request);

    ApiService &_api;
};

} // namespace velmora
