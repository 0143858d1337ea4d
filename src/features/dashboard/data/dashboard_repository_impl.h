#pragma once

#include "core/async/lifetime.h"
#include "features/dashboard/domain/dashboard_repository.h"

namespace velmora {

class ApiService;
class ConsoleLogger;

class DashboardRepositoryImpl final : public DashboardRepository {
public:
    // `logger` may be null (the failure then goes to Qt's warning channel only).
    DashboardRepositoryImpl(ApiService &api, ConsoleLogger *logger = nullptr);

    QCoro::Task<ApiResult<DashboardEntity>> fetchDashboard() override;

private:
    ApiService &_api;
    ConsoleLogger *_logger;
    Lifetime _lifetime;
};

} // namespace velmora
