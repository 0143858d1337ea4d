/*
 * Loads and saves a store's delivery zones over the API. Both methods build a request on the same
 * path and pass the pending task to run, which awaits it, parses the "data" object and turns a
 * failure on the way into an ApiResult.
 */
#include "features/stores/data/delivery_coverage_repository_impl.h"

#include "core/network/api_service.h"
#include "features/stores/data/delivery_coverage_model.h"
#include "features/stores/domain/delivery_coverage_texts.h"

#include <QDebug>

#include <stdexcept>

namespace velmora {

namespace {

QString zonesPath(qint64 storeId)
{
    return QStringLiteral("v4/stores/") + QString::number(storeId) + QStringLiteral("/delivery-zones");
}

DeliveryCoverage readCoverage(const Json &body)
{
    const Json *data = member(body, "data");
    if (!data)
        throw std::invalid_argument("delivery coverage answer without \"data\"");
    return DeliveryCoverageModel::fromJson(*data);
}

// The parameters are taken by value because the coroutine keeps them in its frame across the wait;
// references to the callers' temporaries would dangle.
QCoro::Task<ApiResult<DeliveryCoverage>> run(QCoro::Task<HttpResponse> request, QString operation, QString otherFailure)
{
    try {
        const HttpResponse response = co_await std::move(request);
        co_return ApiResult<DeliveryCoverage>::fromResponse(response, readCoverage);
    } catch (const TransportFailure &failure) {
        // Handled before the general cases so that a transport failure is reported as such and not
        // with the operation's text.
        co_return ApiResult<DeliveryCoverage>::failureFromTransport(failure);
    } catch (const std::exception &e) {
        qWarning().noquote() << "delivery coverage:" << operation << "failed:" << e.what();
    } catch (...) {
        qWarning().noquote() << "delivery coverage:" << operation << "failed";
    }
    // Reached after the two general handlers: the detail goes to the console, the caller gets the
    // fixed text.
    co_return ApiResult<DeliveryCoverage>::failure(otherFailure);
}

} // namespace

DeliveryCoverageRepositoryImpl::DeliveryCoverageRepositoryImpl(ApiService &api)
    : _api(api)
{
}

QCoro::Task<ApiResult<DeliveryCoverage>> DeliveryCoverageRepositoryImpl::getDeliveryCoverage(qint64 storeId)
{
    return run(_api.get(zonesPath(storeId)), QStringLiteral("get"), coverage_texts::kGetFailed);
}

QCoro::Task<ApiResult<DeliveryCoverage>> DeliveryCoverageRepositoryImpl::updateDeliveryCoverage(DeliveryCoverage coverage)
{
    return run(_api.put(zonesPath(coverage.storeId), DeliveryCoverageModel::updateBody(coverage)), QStringLiteral("update"),
               coverage_texts::kUpdateFailed);
}

} // namespace velmora
