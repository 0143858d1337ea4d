#include "features/orders/data/order_repository_impl.h"

#include "core/network/api_result_anywhere.h"
#include "core/network/api_service.h"
#include "core/utils/date_time_format.h"
#include "core/utils/error_info.h"
#include "features/orders/domain/texts.h"

#include <QDebug>
#include <QUrl>

#include <stdexcept>

namespace velmora {

namespace {

const QString kOrdersPath = QStringLiteral("v4/orders");

// Pending orders from which the alerts' copy of them is made on a worker.
constexpr qsizetype kWorkerEvents = 500;

void requireObject(const Json &body)
{
    if (!body.is_object())
        throw std::invalid_argument(std::string("orders answer: expected an object, got ") + body.type_name());
}

// The order's id comes from an answer: it stays one path segment whatever it holds, so
// that an id such as "../stores/1/close" cannot send the request elsewhere. "." and ".."
// cannot be one (URLs drop them however they are encoded): no path for those.
std::optional<QString> orderPath(const QString &id, const char *action)
{
    if (id == QLatin1String(".") || id == QLatin1String(".."))
        return std::nullopt;
    const QByteArray segment = QUrl::toPercentEncoding(id);
    return kOrdersPath + QLatin1Char('/') + QString::fromLatin1(segment) + QLatin1Char('/') + QLatin1String(action);
}

bool statusIsOne(const Json &body)
{
    const Json *status = member(body, "status");
    return status && status->is_number() && status->get<double>() == 1.0;
}

// A load: the general rules of a result, and the error's own text for anything else. A large
// list is read on a worker. `answeredAt`, when given, receives the platform's own time of its
// answer (its Date header), failed or not; it must outlive the load.
template <typename T, typename Parse>
QCoro::Task<ApiResult<T>> load(QCoro::Task<HttpResponse> request, Parse parse, std::optional<QDateTime> *answeredAt = nullptr)
{
    try {
        HttpResponse response = co_await std::move(request);
        if (answeredAt)
            *answeredAt = response.date();
        co_return co_await fromResponseAnywhere<T>(std::move(response), parse);
    } catch (const TransportFailure &failure) {
        if (answeredAt && failure.response)
            *answeredAt = failure.response->date();
        co_return ApiResult<T>::failureFromTransport(failure);
    } catch (const std::exception &e) {
        co_return ApiResult<T>::failure(QString::fromUtf8(e.what()));
    }
}

} // namespace

OrderRepositoryImpl::OrderRepositoryImpl(ApiService &api)
    : _api(api)
{
}

QList<OrderSummary> OrderRepositoryImpl::readOrderList(const Json &body)
{
    requireObject(body);
    QList<OrderSummary> orders;
    const Json *data = member(body, "data");
    if (!data || data->is_null())
        return orders;
    if (!data->is_array())
        throw std::invalid_argument(std::string("orders answer \"data\": expected a list, got ") + data->type_name());
    orders.reserve(qsizetype(data->size()));
    for (const Json &order : *data)
        orders.append(OrderSummary::fromJson(order));
    return orders;
}

QList<Json> OrderRepositoryImpl::readOrderData(const Json &body)
{
    // Read as the list is, so that an answer the lists refuse raises no alert either.
    (void)readOrderList(body);
    QList<Json> orders;
    if (const Json *data = member(body, "data"); data && data->is_array())
        for (const Json &order : *data)
            orders.append(order);
    return orders;
}

PaginatedResponse<OrderSummary> OrderRepositoryImpl::readOrderPage(const Json &body)
{
    requireObject(body);
    return PaginatedResponse<OrderSummary>::fromJson(body, &OrderSummary::fromJson);
}

QCoro::Task<ApiResult<QList<OrderSummary>>> OrderRepositoryImpl::_todayList(QString path)
{
    co_return co_await load<QList<OrderSummary>>(_api.get(std::move(path)), &OrderRepositoryImpl::readOrderList);
}

QCoro::Task<ApiResult<QList<OrderSummary>>> OrderRepositoryImpl::getOrdersTodayPending()
{
    return _todayList(kOrdersPath + QStringLiteral("/today/pending"));
}

QCoro::Task<ApiResult<QList<Json>>> OrderRepositoryImpl::getOrdersTodayPendingData()
{
    DatedResult<QList<Json>> dated = co_await getOrdersTodayPendingDated();
    co_return std::move(dated.result);
}

QCoro::Task<DatedResult<QList<Json>>> OrderRepositoryImpl::getOrdersTodayPendingDated()
{
    DatedResult<QList<Json>> dated;
    dated.result = co_await load<QList<Json>>(_api.get(kOrdersPath + QStringLiteral("/today/pending")),
                                              &OrderRepositoryImpl::readOrderData, &dated.answeredAt);
    co_return dated;
}

QCoro::Task<ApiResult<QList<OrderSummary>>> OrderRepositoryImpl::getOrdersTodayAccepted()
{
    return _todayList(kOrdersPath + QStringLiteral("/today/accepted"));
}

QCoro::Task<ApiResult<PaginatedResponse<OrderSummary>>> OrderRepositoryImpl::getOrders(int page,
                                                                                       std::optional<QDateTime> from,
                                                                                       std::optional<QString> status,
                                                                                       std::optional<QDateTime> to,
                                                                                       QString type)
{
    // An absent value goes out as the bare name ("status&from&to").
    QueryParams query{
        {QStringLiteral("page"), QString::number(page)},
        {QStringLiteral("per_page"), QString::number(kHistoryPageSize)},
        {QStringLiteral("status"), status.value_or(QString())},
        {QStringLiteral("from"), from ? formatApiDateTime(*from) : QString()},
        {QStringLiteral("to"), to ? formatApiDateTime(*to) : QString()},
        {QStringLiteral("type"), type},
    };
    co_return co_await load<PaginatedResponse<OrderSummary>>(_api.get(kOrdersPath, std::move(query)),
                                                             &OrderRepositoryImpl::readOrderPage);
}

QCoro::Task<ApiResult<bool>> OrderRepositoryImpl::_change(QCoro::Task<HttpResponse> request)
{
    try {
        const HttpResponse response = co_await std::move(request);
        co_return ApiResult<bool>::fromResponse(response, &statusIsOne);
    } catch (const TransportFailure &failure) {
        // The callers reload on 404, 409 and 422, so the status code travels with the text.
        std::optional<int> code;
        QString message;
        if (failure.response) {
            code = failure.response->statusCode;
            if (const Json *m = member(failure.response->body, "message"); m && !m->is_null())
                message = jsonText(*m);
        }
        // The network layer's own description ("HTTP 500", "Connection refused") is not for
        // people: the client's text for the failure stands in for it.
        if (message.isEmpty())
            message = transportFailureMessage(failure);
        if (message.isEmpty())
            message = order_texts::kNetworkError;
        co_return ApiResult<bool>::failure(message, code);
    } catch (const std::exception &e) {
        co_return ApiResult<bool>::failure(QString::fromUtf8(e.what()));
    }
}

QCoro::Task<ApiResult<bool>> OrderRepositoryImpl::updateStatus(OrderAction action, std::optional<int> minutes, QString id,
                                                               std::optional<RejectReason> reason, QString source)
{
    Json body = Json::object();
    body["action"] = toStd(orderActionName(action));
    if (minutes)
        body["minutes"] = *minutes;
    if (reason)
        body["reason_id"] = reasonId(*reason);
    body["source"] = toStd(source);
    const std::optional<QString> path = orderPath(id, "status");
    if (!path)
        co_return ApiResult<bool>::failure(order_texts::kStatusUpdateFailed);
    co_return co_await _change(_api.patch(*path, std::move(body)));
}

QCoro::Task<ApiResult<bool>> OrderRepositoryImpl::markSeen(QString id, QString source)
{
    // Built before the await: GCC 12 miscompiles braced lists inside a co_await operand.
    Json body = Json::object();
    body["source"] = toStd(source);
    const std::optional<QString> path = orderPath(id, "seen");
    if (!path)
        co_return ApiResult<bool>::failure(order_texts::kSeenFailed);
    co_return co_await _change(_api.post(*path, std::move(body)));
}

QCoro::Task<std::optional<PendingOrders>> readPendingOrdersForAlerts(OrderRepositoryImpl &repository,
                                                                     std::function<std::optional<qint64>()> activeStore)
{
    const std::optional<qint64> store = activeStore ? activeStore() : std::nullopt;
    if (!store)
        co_return std::nullopt;
    DatedResult<QList<Json>> dated = co_await repository.getOrdersTodayPendingDated();
    if (activeStore() != store)
        co_return std::nullopt;
    ApiResult<QList<Json>> &result = dated.result;
    if (!result.isSuccess || !result.data)
        throw PendingOrdersUnread(result.message.value_or(QStringLiteral("no pending orders in the answer")), dated.answeredAt);
    // Each order as the data of its event, made on a worker for a long list.
    const auto asEvents = [store = *store](QList<Json> orders) {
        for (Json &order : orders) {
            order["store_id"] = store;
            if (!order.contains("source") || order["source"].is_null())
                order["source"] = "online";
        }
        return orders;
    };
    PendingOrders pending;
    pending.storeId = *store;
    pending.answeredAt = dated.answeredAt;
    const bool many = result.data->size() >= kWorkerEvents;
    QCoro::Task<QList<Json>> making =
        onWorkerIf(many, Workers::answers, [asEvents, orders = std::move(*result.data)]() mutable {
            return asEvents(std::move(orders));
        });
    pending.orders = co_await std::move(making);
    co_return pending;
}

} // namespace velmora
