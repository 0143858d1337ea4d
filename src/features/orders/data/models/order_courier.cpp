/*
 * Converts the courier of an order between JSON and its struct. Reading takes an id of any kind
 * and an eta that falls back to 0, but a name, phone, photo or arrival time of the wrong kind
 * throws and yields no courier.
 */
#include "features/orders/data/models/order_courier.h"

#include "core/utils/date_time_format.h"
#include "features/orders/data/models/order_json_rules.h"

namespace velmora {

OrderCourier OrderCourier::fromJson(const Json &json)
{
    using namespace order_json;
    OrderCourier c;
    c.id = text(json, "id");
    c.name = strictTextOrEmpty(json, "name");
    c.phone = strictTextOrEmpty(json, "phone");
    c.photoUrl = strictTextOrNone(json, "photo_url");
    const Json *arrival = member(json, "arrival_at");
    if (isAbsent(arrival)) {
        c.arrivalAt = QDateTime::currentDateTime();
    } else {
        // The kind is checked before get_ref, which would throw a JSON type error without the key;
        // refuse throws std::invalid_argument and names it.
        if (!arrival->is_string())
            refuse("arrival_at", "a date-time text", arrival);
        const auto parsed = parseIsoDateTime(toQString(arrival->get_ref<const std::string &>()));
        if (!parsed)
            refuse("arrival_at", "an ISO 8601 date-time", arrival);
        c.arrivalAt = *parsed;
    }
    c.eta = wholeNumber(json, "eta");
    return c;
}

Json OrderCourier::toJson() const
{
    return Json{{"id", toStd(id)},
                {"name", toStd(name)},
                {"phone", toStd(phone)},
                {"photo_url", photoUrl ? Json(toStd(*photoUrl)) : Json()},
                {"arrival_at", toStd(formatIsoDateTime(arrivalAt))},
                {"eta", eta}};
}

} // namespace velmora
