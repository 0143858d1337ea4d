#pragma once

#include "core/network/api_result.h"
#include "features/stores/domain/delivery_coverage.h"

#include <QCoro/QCoroTask>

namespace velmora {

// The delivery-coverage endpoints under "v4/stores/<id>/delivery-zones". Nothing here throws.
class DeliveryCoverageRepository {
public:
    virtual ~DeliveryCoverageRepository() = default;

    virtual QCoro::Task<ApiResult<DeliveryCoverage>> getDeliveryCoverage(qint64 storeId) = 0;
    // Saves the type, the radius and every zone's settings; gives the coverage back.
    virtual QCoro::Task<ApiResult<DeliveryCoverage>> updateDeliveryCoverage(DeliveryCoverage coverage) = 0;
};

} // namespace velmora
