/*
 * Reads and saves a store's delivery coverage through an ApiService.
 */
#pragma once

#include "features/stores/domain/delivery_coverage_repository.h"

namespace velmora {

class ApiService;

class DeliveryCoverageRepositoryImpl final : public DeliveryCoverageRepository {
public:
    explicit DeliveryCoverageRepositoryImpl(ApiService &api);

    QCoro::Task<ApiResult<DeliveryCoverage>> getDeliveryCoverage(qint64 storeId) override;
    QCoro::Task<ApiResult<DeliveryCoverage>> updateDeliveryCoverage(DeliveryCoverage coverage) override;

private:
    // Borrowed, not owned: the service must outlive this object.
    ApiService &_api;
};

} // namespace velmora
