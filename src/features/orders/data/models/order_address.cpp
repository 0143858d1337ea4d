/*
 * Turns an address into JSON and back; a coordinate that is absent reads as 0.0, while one present
 * with another type than number is refused.
 */
#include "features/orders/data/models/order_address.h"

#include "features/orders/data/models/order_json_rules.h"

namespace velmora {

namespace {

double coordinate(const Json &json, const char *key)
{
    const Json *value = member(json, key);
    if (order_json::isAbsent(value))
        return 0.0;
    if (!value->is_number())
        order_json::refuse(key, "a number", value);
    return value->get<double>();
}

} // namespace

OrderAddress OrderAddress::fromJson(const Json &json)
{
    return OrderAddress{order_json::strictTextOrEmpty(json, "text"), coordinate(json, "lat"), coordinate(json, "lng")};
}

Json OrderAddress::toJson() const
{
    // Both coordinates are written even when they were absent on reading.
    return Json{{"text", toStd(text)}, {"lat", lat}, {"lng", lng}};
}

} // namespace velmora
