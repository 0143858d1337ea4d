/*
 * Reads and changes a store's schedule over the API. Each method builds a path under the store's
 * schedule, takes any body from StoreScheduleModel and passes the pending request to run, which
 * awaits it and delivers an ApiResult. Loading, saving the week and adding a closed day yield the
 * whole schedule from the answer; deleting a closed day yields only success or failure.
 */
#include "features/stores/data/store_schedule_repository_impl.h"

#include "core/network/api_service.h"
#include "features/stores/data/store_schedule_model.h"
#include "features/stores/domain/store_schedule_texts.h"

#include <QDebug>

#include <stdexcept>

namespace velmora {

namespace {

QString schedulePath(qint64 storeId, const QString &suffix = {})
{
    return QStringLiteral("v4/stores/") + QString::number(storeId) + QStringLiteral("/schedule") + suffix;
}

// A body without "data" throws, which run turns into the operation's own failure text.
StoreSchedule readSchedule(const Json &body)
{
    const Json *data = member(body, "data");
    if (!data)
        throw std::invalid_argument("schedule answer without \"data\"");
    return StoreScheduleModel::fromJson(*data);
}

// Every schedule call: the answer through the shared success rule, a transport failure as
// such, anything else as the operation's own text (and a warning on the console).
template <typename T, typename Parse>
QCoro::Task<ApiResult<T>> run(QCoro::Task<HttpResponse> request, Parse parse, QString operation, QString otherFailure)
{
    try {
        const HttpResponse response = co_await std::move(request);
        // Parsing happens inside the try block, so an unreadable answer ends as a failure result
        // and not as an exception in the caller.
        co_return ApiResult<T>::fromResponse(response, parse);
    } catch (const TransportFailure &failure) {
        co_return ApiResult<T>::failureFromTransport(failure);
    } catch (const std::exception &e) {
        qWarning().noquote() << "schedule:" << operation << "failed:" << e.what();
    } catch (...) {
        qWarning().noquote() << "schedule:" << operation << "failed";
    }
    co_return ApiResult<T>::failure(otherFailure);
}

} // namespace

StoreScheduleRepositoryImpl::StoreScheduleRepositoryImpl(ApiService &api)
    : _api(api)
{
}

QCoro::Task<ApiResult<StoreSchedule>> StoreScheduleRepositoryImpl::getSchedule(qint64 storeId)
{
    // The method is not a coroutine itself: it returns run's task directly. That works because run
    // takes its arguments by value and refers to no local of this method.
    return run<StoreSchedule>(_api.get(schedulePath(storeId)), readSchedule, QStringLiteral("get"), schedule_texts::kGetFailed);
}

QCoro::Task<ApiResult<StoreSchedule>> StoreScheduleRepositoryImpl::updateSchedule(qint64 storeId, StoreSchedule schedule)
{
    return run<StoreSchedule>(_api.put(schedulePath(storeId), StoreScheduleModel::updateBody(schedule)), readSchedule,
                              QStringLiteral("update"), schedule_texts::kUpdateFailed);
}

QCoro::Task<ApiResult<StoreSchedule>> StoreScheduleRepositoryImpl::addClosedScheduleException(qint64 storeId, QDate date,
                                                                                              std::optional<QString> reason)
{
    // The day to close travels in the body, so the path ends at "/exceptions"; deletion names the
    // day in the path instead.
    return run<StoreSchedule>(_api.put(schedulePath(storeId, QStringLiteral("/exceptions")),
                                       StoreScheduleModel::closedExceptionBody(date, reason)),
                              readSchedule, QStringLiteral("add-exception"), schedule_texts::kAddExceptionFailed);
}

QCoro::Task<EmptyResult> StoreScheduleRepositoryImpl::deleteScheduleException(qint64 storeId, QDateTime date)
{
    // For store 7 and 5 March 2025 this gives v4/stores/7/schedule/exceptions/2025-03-05.
    const QString path = schedulePath(storeId, QStringLiteral("/exceptions/") + StoreScheduleModel::exceptionPathDate(date));
    // The parser ignores the body, so the answer to a deletion needs no "data".
    return run<NoData>(_api.del(path), [](const Json &) { return NoData{}; }, QStringLiteral("delete-exception"),
                       schedule_texts::kDeleteExceptionFailed);
}

} // namespace velmora
