#pragma once

#include "core/network/api_result.h"
#include "features/dashboard/domain/entities.h"

#include <QCoro/QCoroTask>

namespace velmora {

// The dashboard's figures in one request; the server picks the store and the periods.
class DashboardRepository {
public:
    virtual ~DashboardRepository() = default;
    virtual QCoro::Task<ApiResult<DashboardEntity>> fetchDashboard() = 0;
};

} // namespace velmora
