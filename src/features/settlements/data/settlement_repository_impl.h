/*
 * Declares the settlement repository that works through an ApiService.
 */
#pragma once

#include "features/settlements/domain/settlement_repository.h"

namespace velmora {

class ApiService;

class SettlementRepositoryImpl final : public SettlementRepository {
public:
    explicit SettlementRepositoryImpl(ApiService &api);

    QCoro::Task<ApiResult<PaginatedResponse<SettlementRecord>>> getSettlements(int page) override;
    QCoro::Task<ApiResult<SettlementRecord>> getSettlement(qint64 id) override;
    QCoro::Task<ApiResult<QByteArray>> getSettlementPdf(qint64 id) override;
    QCoro::Task<ApiResult<SummarySettlement>> getSummarySettlement(QDateTime from, QDateTime to) override;

private:
    // Borrowed, not owned: the service must outlive this object, since the methods use it on every
    // call.
    ApiService &_api;
};

} // namespace velmora
