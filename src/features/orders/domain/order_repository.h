#pragma once

#include "core/network/api_result.h"
#include "core/network/paginated_response.h"
#include "features/orders/data/enums/order_action.h"
#include "features/orders/data/enums/reject_reason.h"
#include "features/orders/data/models/order_summary.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace velmora {

// The orders feature's access to the owner API. The requests name no store: the server
// answers for the owner's active store as it holds it when it reads the request.
// Nothing here throws: every outcome comes back as a result.
class OrderRepository {
public:
    static constexpr int kHistoryPageSize = 20;

    virtual ~OrderRepository() = default;

    virtual QCoro::Task<ApiResult<QList<OrderSummary>>> getOrdersTodayPending() = 0;
    virtual QCoro::Task<ApiResult<QList<OrderSummary>>> getOrdersTodayAccepted() = 0;
    // One history page (from 1). status is an OrderStatus name, type an OrderFilterType name.
    virtual QCoro::Task<ApiResult<PaginatedResponse<OrderSummary>>>
    getOrders(int page, std::optional<QDateTime> from, std::optional<QString> status, std::optional<QDateTime> to,
              QString type) = 0;
    // Data is true exactly when the answer's "status" is 1. A failure keeps the HTTP status.
    virtual QCoro::Task<ApiResult<bool>> updateStatus(OrderAction action, std::optional<int> minutes, QString id,
                                                      std::optional<RejectReason> reason, QString source) = 0;
    virtual QCoro::Task<ApiResult<bool>> markSeen(QString id, QString source) = 0;
};

} // namespace velmora
