#pragma once

#include "core/network/api_result.h"
#include "core/network/paginated_response.h"
#include "features/settlements/data/models/settlement_record.h"
#include "features/settlements/data/models/summary_settlement.h"

#include <QByteArray>
#include <QDateTime>

#include <QCoro/QCoroTask>

namespace velmora {

// The settlement documents of the active store, their statements, and the server's balance
// preview for a date range. Never throws: every failure is a result.
class SettlementRepository {
public:
    virtual ~SettlementRepository() = default;

    virtual QCoro::Task<ApiResult<PaginatedResponse<SettlementRecord>>> getSettlements(int page) = 0;
    virtual QCoro::Task<ApiResult<SettlementRecord>> getSettlement(qint64 id) = 0;
    // The statement exactly as the server made it.
    virtual QCoro::Task<ApiResult<QByteArray>> getSettlementPdf(qint64 id) = 0;
    virtual QCoro::Task<ApiResult<SummarySettlement>> getSummarySettlement(QDateTime from, QDateTime to) = 0;
};

} // namespace velmora
