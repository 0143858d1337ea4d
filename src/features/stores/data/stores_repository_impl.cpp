/*
 * Lists the stores, switches the active one, opens or closes a store and saves its settings over
 * the API. getStores has its own success rule and error handling, while the other calls go through
 * toApiResult with a small parser for the answer. The three ways of closing share _close and
 * differ only in the body they send. The service is held by reference and must outlive the
 * repository.
 */
#include "features/stores/data/stores_repository_impl.h"

#include "core/json/json_readers.h"
#include "core/network/api_service.h"
#include "core/utils/date_time_format.h"
#include "features/stores/data/store_model.h"
#include "features/stores/domain/texts.h"

#include <QDebug>

#include <cmath>
#include <stdexcept>

namespace velmora {

namespace {

QString storePath(qint64 storeId, const char *suffix = "")
{
    return QStringLiteral("v4/stores/") + QString::number(storeId) + QLatin1String(suffix);
}

// Has three outcomes: the list, a failure carrying the server's message and HTTP code, or a throw
// when the answer is malformed, which getStores catches.
ApiResult<QList<Store>> readStoreList(const HttpResponse &response)
{
    const Json &body = response.body;
    if (!body.is_object())
        throw std::invalid_argument(std::string("stores answer: expected an object, got ") + body.type_name());
    const Json *status = member(body, "status");
    // Both conditions must hold: HTTP 200 with "status" 0 falls through to the failure below.
    if (response.statusCode == 200 && status && status->is_number() && *status == 1) {
        const Json *stores = member(body, "stores");
        if (!stores || !stores->is_array())
            throw std::invalid_argument(std::string("\"stores\": expected a list, got ")
                                        + (stores ? stores->type_name() : "nothing"));
        QList<Store> list;
        list.reserve(qsizetype(stores->size()));
        // storeFromJson throws on a bad entry, so a partly read list is never returned.
        for (const Json &entry : *stores)
            list.append(storeFromJson(entry));
        auto result = ApiResult<QList<Store>>::success(std::move(list));
        result.statusCode = response.statusCode;
        return result;
    }
    const Json *message = member(body, "message");
    // A missing or null message is fine and gets the default text below; a number or an object
    // makes the answer malformed.
    if (message && !message->is_null() && !message->is_string())
        throw std::invalid_argument(std::string("\"message\": expected a text, got ") + message->type_name());
    const QString text = message && message->is_string() ? toQString(message->get<std::string>())
                                                         : store_texts::kStoresLoadFailed;
    return ApiResult<QList<Store>>::failure(text, response.statusCode);
}

qint64 readActiveStoreId(const Json &body)
{
    const Json *id = member(body, "active_store_id");
    if (!id || !id->is_number())
        throw std::invalid_argument("\"active_store_id\" missing or not a number");
    // A whole number written as a float is accepted: 7.0 gives 7.
    if (id->is_number_float())
        return qint64(std::trunc(id->get<double>()));
    return id->get<qint64>();
}

std::optional<QDateTime> readClosedUntil(const Json &body)
{
    // A null, missing or unreadable time gives an empty optional inside a successful result.
    // Callers must therefore look at the result, and not at the optional, to learn whether closing
    // worked.
    return parseStoreDate(member(objectValue(body, "close answer"), "closed_until"));
}

} // namespace

StoresRepositoryImpl::StoresRepositoryImpl(ApiService &api, std::chrono::milliseconds switchTimeout)
    : _api(api)
    , _switchTimeout(switchTimeout)
{
}

QCoro::Task<ApiResult<QList<Store>>> StoresRepositoryImpl::getStores()
{
    // Not ApiResult::fromResponse: a store list counts only with HTTP 200 and "status" 1.
    try {
        const HttpResponse response = co_await _api.get(QStringLiteral("v4/stores"));
        co_return readStoreList(response);
    } catch (const TransportFailure &failure) {
        co_return ApiResult<QList<Store>>::failureFromTransport(failure);
    } catch (const std::exception &e) {
        qWarning().noquote() << "stores: list load failed:" << e.what();
        // The exception's text reaches the caller behind a fixed prefix, as well as the console.
        co_return ApiResult<QList<Store>>::failure(store_texts::kUnexpectedPrefix + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<ApiResult<qint64>> StoresRepositoryImpl::switchStore(qint64 storeId)
{
    RequestOptions options;
    // One value fills all three limits. The other requests in this class pass no options.
    options.connectTimeout = _switchTimeout;
    options.sendTimeout = _switchTimeout;
    options.receiveTimeout = _switchTimeout;
    co_return co_await toApiResult<qint64>(_api.patch(storePath(storeId, "/switch"), {}, options), readActiveStoreId);
}

QCoro::Task<EmptyResult> StoresRepositoryImpl::openStore(qint64 storeId)
{
    // The answer's body is not read; whether the store was opened rests on toApiResult's success
    // rule alone.
    co_return co_await toApiResult<NoData>(_api.patch(storePath(storeId, "/open")), [](const Json &) { return NoData{}; });
}

// The body is taken by value and moved into the request, so the callers can pass a temporary.
QCoro::Task<ApiResult<std::optional<QDateTime>>> StoresRepositoryImpl::_close(qint64 storeId, Json body)
{
    co_return co_await toApiResult<std::optional<QDateTime>>(_api.patch(storePath(storeId, "/close"), std::move(body)),
                                                             readClosedUntil);
}

QCoro::Task<ApiResult<std::optional<QDateTime>>> StoresRepositoryImpl::closeStoreToday(qint64 storeId)
{
    // No end time is sent; if there is one, it comes back in the answer's "closed_until".
    return _close(storeId, Json{{"type", "today"}});
}

QCoro::Task<ApiResult<std::optional<QDateTime>>> StoresRepositoryImpl::closeStoreUntil(qint64 storeId, QDateTime until)
{
    return _close(storeId, Json{{"type", "until"}, {"until", toStd(formatIsoDateTime(until))}});
}

QCoro::Task<ApiResult<std::optional<QDateTime>>> StoresRepositoryImpl::closeStoreForever(qint64 storeId)
{
    return _close(storeId, Json{{"type", "forever"}});
}

QCoro::Task<EmptyResult> StoresRepositoryImpl::update(Store store)
{
    // The id goes into both the path and the body. The store is a copy, so later edits by the
    // caller do not change what is sent.
    co_return co_await toApiResult<NoData>(_api.patch(storePath(store.id), storeToJson(store)),
                                         [](const Json &) { return NoData{}; });
}

} // namespace velmora
