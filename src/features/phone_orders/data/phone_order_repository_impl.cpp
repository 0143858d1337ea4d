/*
 * Carries out the phone-order operations as requests to the store's API. Each method builds its
 * path with phoneOrdersPath() and gives the pending call to toApiResult() along with a function
 * that reads the answer. Those functions throw on an answer of the wrong shape, so they are handed
 * over rather than run here: the interface promises failed results, not exceptions. create() also
 * tells OwnPhoneOrders about the order it makes.
 */
#include "features/phone_orders/data/phone_order_repository_impl.h"

#include "core/network/api_service.h"
#include "core/services/realtime/own_phone_orders.h"

#include <cmath>
#include <stdexcept>

namespace velmora {

namespace {

// The suffix brings its own leading slash: store 7 with "/customer" gives
// "v4/stores/7/phone-orders/customer".
QString phoneOrdersPath(qint64 storeId, const QString &suffix = {})
{
    return QStringLiteral("v4/stores/") + QString::number(storeId) + QStringLiteral("/phone-orders") + suffix;
}

// A default Json is null, so the key is still sent when there is no text.
Json textOrNull(const std::optional<QString> &text)
{
    return text ? Json(toStd(*text)) : Json();
}

// The reference points into body and holds only as long as body does; callers read from it at
// once.
const Json &dataObject(const Json &body)
{
    const Json *data = member(body, "data");
    if (!data || !data->is_object())
        throw std::invalid_argument(std::string("phone order answer \"data\": expected an object, got ")
                                    + (data ? data->type_name() : "nothing"));
    return *data;
}

qint64 createdId(const Json &body)
{
    const Json *id = member(dataObject(body), "id");
    if (!id || !id->is_number())
        throw std::invalid_argument("phone order answer \"data\".\"id\": expected a number");
    // An id written with a fraction part is accepted too: 15.0 gives 15.
    return id->is_number_integer() ? id->get<qint64>() : qint64(std::trunc(id->get<double>()));
}

} // namespace

PhoneOrderRepositoryImpl::PhoneOrderRepositoryImpl(ApiService &api, OwnPhoneOrders *ownOrders)
    : _api(api)
    , _ownOrders(ownOrders)
{
}

QCoro::Task<ApiResult<PhoneOrderCustomer>> PhoneOrderRepositoryImpl::findCustomer(QString phone, qint64 storeId)
{
    // Built before the await: GCC 12 miscompiles braced lists inside a co_await operand.
    QueryParams query;
    query.emplace_back(QStringLiteral("phone"), phone);
    co_return co_await toApiResult<PhoneOrderCustomer>(
        _api.get(phoneOrdersPath(storeId, QStringLiteral("/customer")), std::move(query)),
        [](const Json &body) { return PhoneOrderCustomer::fromJson(dataObject(body)); });
}

QCoro::Task<ApiResult<PhoneOrderAddress>> PhoneOrderRepositoryImpl::addAddress(QString body, std::optional<QString> name,
                                                                               QString phone, qint64 storeId)
{
    Json request = Json::object();
    request["phone"] = toStd(phone);
    request["name"] = textOrNull(name);
    request["body"] = toStd(body);
    co_return co_await toApiResult<PhoneOrderAddress>(
        _api.post(phoneOrdersPath(storeId, QStringLiteral("/addresses")), std::move(request)),
        [](const Json &answer) { return PhoneOrderAddress::fromJson(dataObject(answer)); });
}

QCoro::Task<EmptyResult> PhoneOrderRepositoryImpl::deleteAddress(qint64 addressId, QString phone, qint64 storeId)
{
    // The phone goes in the body of the DELETE, not in the query.
    Json body = Json::object();
    body["phone"] = toStd(phone);
    // Nothing in the answer's body is read, so a deletion needs no "data" object to succeed.
    co_return co_await toApiResult<NoData>(
        _api.del(phoneOrdersPath(storeId, QStringLiteral("/addresses/") + QString::number(addressId)), std::move(body)),
        [](const Json &) { return NoData{}; });
}

QCoro::Task<ApiResult<qint64>> PhoneOrderRepositoryImpl::create(PhoneOrderDraft draft)
{
    Json request = Json::object();
    request["phone"] = toStd(draft.phone);
    request["name"] = textOrNull(draft.name);
    request["address_id"] = draft.addressId;
    request["price"] = draft.price;
    request["delivery_time"] = draft.deliveryTime;
    request["order_number"] = textOrNull(draft.orderNumber);
    request["description"] = textOrNull(draft.description);
    // Begun before the request leaves and kept across the await. Without a tracker, or once it has
    // been destroyed, a default Creation stands in, and it has to accept created() as well.
    OwnPhoneOrders::Creation creation = _ownOrders ? _ownOrders->begin() : OwnPhoneOrders::Creation();
    ApiResult<qint64> result = co_await toApiResult<qint64>(_api.post(phoneOrdersPath(draft.storeId), std::move(request)), &createdId);
    // A failed request drops the Creation without naming an order.
    if (result.isSuccess && result.data)
        creation.created(draft.storeId, *result.data);
    co_return result;
}

} // namespace velmora
