#include "features/dashboard/data/dashboard_repository_impl.h"

#include "core/network/api_service.h"
#include "core/services/logging/console_logger.h"
#include "features/dashboard/data/models.h"
#include "features/dashboard/domain/texts.h"

#include <QDebug>

#include <stdexcept>

namespace velmora {

namespace {

DashboardEntity readDashboard(const Json &body)
{
    if (body.is_null())
        throw std::invalid_argument("No data");
    if (!body.is_object())
        throw std::invalid_argument("dashboard answer is not an object");
    const Json *data = member(body, "data");
    static const Json empty = Json::object();
    return DashboardModel::fromJson(data && !data->is_null() ? *data : empty).toEntity();
}

} // namespace

DashboardRepositoryImpl::DashboardRepositoryImpl(ApiService &api, ConsoleLogger *logger)
    : _api(api)
    , _logger(logger)
{
}

QCoro::Task<ApiResult<DashboardEntity>> DashboardRepositoryImpl::fetchDashboard()
{
    QString why;
    const std::weak_ptr<const void> alive = _lifetime.watch();
    try {
        const HttpResponse response = co_await _api.get(QStringLiteral("v4/dashboard"));
        co_return ApiResult<DashboardEntity>::fromResponse(response, readDashboard);
    } catch (const std::exception &e) {
        why = QString::fromUtf8(e.what());
    } catch (...) {
        why = QStringLiteral("unknown error");
    }
    // Whatever went wrong on the way (the server's own message included) reads the same to
    // the owner; the console keeps the cause. A request that ended with the program's network
    // finds this repository gone.
    if (alive.expired())
        co_return ApiResult<DashboardEntity>::failure(dashboard_texts::kRequestFailed);
    if (_logger)
        _logger->e(QStringLiteral("dashboard request failed"), why);
    else
        qWarning().noquote() << "dashboard request failed:" << why;
    co_return ApiResult<DashboardEntity>::failure(dashboard_texts::kRequestFailed);
}

} // namespace velmora
