/*
 * Converts delivery coverage between the API's JSON and the domain structs. fromJson reads the
 * coverage's own fields, then each zone through readZone, which hands the outline to parsePolygon.
 * The number readers throw on a wrong type, so one bad number discards the whole answer, while
 * absent optional values become empty or a default. updateBody goes the other way and writes only
 * what a save may change.
 */
#include "features/stores/data/delivery_coverage_model.h"

#include <cmath>
#include <stdexcept>

namespace velmora {

namespace {

[[noreturn]] void unreadableCoverage(const std::string &what)
{
    throw std::invalid_argument("delivery coverage: " + what);
}

// Cuts toward zero: 12.9 gives 12 and -12.9 gives -12. Integers are read directly, because a
// detour through double would lose precision above 2^53.
qint64 truncated(const Json &v, const char *key)
{
    if (!v.is_number())
        unreadableCoverage(std::string("\"") + key + "\" is not a number");
    return v.is_number_float() ? qint64(std::trunc(v.get<double>())) : v.get<qint64>();
}

// A missing key and an explicit null both mean no value. Anything else that is not a number, the
// text "5" included, throws in truncated.
std::optional<qint64> optionalNumber(const Json &object, const char *key)
{
    const Json *v = member(object, key);
    if (!v || v->is_null())
        return std::nullopt;
    return truncated(*v, key);
}

qint64 requiredNumber(const Json &object, const char *key)
{
    const auto v = optionalNumber(object, key);
    if (!v)
        unreadableCoverage(std::string("\"") + key + "\" is missing");
    return *v;
}

// The boolean true or the number 1; anything else (the text "1" included) is false.
bool flag(const Json &object, const char *key)
{
    const Json *v = member(object, key);
    if (!v)
        return false;
    if (v->is_boolean())
        return v->get<bool>();
    return v->is_number() && v->get<double>() == 1.0;
}

// A value that is not text is turned into text by jsonText, not refused as a wrongly typed number
// would be.
std::optional<QString> coverageOptionalText(const Json &object, const char *key)
{
    const Json *v = member(object, key);
    if (!v || v->is_null())
        return std::nullopt;
    return v->is_string() ? toQString(v->get<std::string>()) : jsonText(*v);
}

double coordinate(const Json *v)
{
    if (!v || !v->is_number())
        unreadableCoverage("a polygon coordinate is missing or not a number");
    return v->get<double>();
}

DeliveryZone readZone(const Json &json)
{
    DeliveryZone z;
    z.id = requiredNumber(json, "id");
    z.name = coverageOptionalText(json, "name").value_or(QString());
    z.enabled = flag(json, "enabled");
    z.color = coverageOptionalText(json, "color");
    z.priority = int(optionalNumber(json, "priority").value_or(0));
    z.deliveryFee = optionalNumber(json, "delivery_fee");
    z.minimumOrderAmount = optionalNumber(json, "minimum_order_amount");
    z.estimatedDeliveryMinutes = optionalNumber(json, "estimated_delivery_minutes");
    z.isRequiredForDelivery = flag(json, "is_required_for_delivery");
    // The pointer is null when the key is absent, and parsePolygon turns that into an empty
    // outline.
    z.polygon = DeliveryCoverageModel::parsePolygon(member(json, "polygon"));
    return z;
}

// A default Json is null, so an unset amount is sent as an explicit null and its key stays in the
// body.
Json orNull(const std::optional<qint64> &v)
{
    return v ? Json(*v) : Json();
}

} // namespace

// Latitude comes first in both item forms. Items of another shape are skipped, but an item of the
// right shape with a bad coordinate throws: [[35.7, 51.4], "x"] gives one point, while [[35.7,
// null]] fails the whole read.
QList<DeliveryZonePoint> DeliveryCoverageModel::parsePolygon(const Json *value)
{
    QList<DeliveryZonePoint> points;
    if (!value || !value->is_array())
        return points;
    for (const Json &item : *value) {
        if (item.is_array() && item.size() >= 2) {
            points.append({coordinate(&item[0]), coordinate(&item[1])});
        } else if (item.is_object()) {
            const Json *lng = member(item, "lng");
            // "lon" is tried only when "lng" is absent or null. A "lng" of the wrong type is not
            // replaced by it and throws in coordinate.
            if (!lng || lng->is_null())
                lng = member(item, "lon");
            points.append({coordinate(member(item, "lat")), coordinate(lng)});
        }
    }
    return points;
}

DeliveryCoverage DeliveryCoverageModel::fromJson(const Json &json)
{
    if (!json.is_object())
        unreadableCoverage("the coverage is not an object");
    DeliveryCoverage c;
    c.storeId = requiredNumber(json, "store_id");
    const Json *type = member(json, "coverage_type");
    // A missing or non-text type reads as radius instead of failing the answer.
    c.type = type && type->is_string() ? deliveryCoverageTypeFromValue(toQString(type->get<std::string>()))
                                       : DeliveryCoverageType::radius;
    c.radius = optionalNumber(json, "radius");
    if (const Json *city = member(json, "city"); city && city->is_object())
        c.name = coverageOptionalText(*city, "name");
    c.minEnabledZones = int(optionalNumber(json, "min_enabled_zones").value_or(DeliveryCoverage::kDefaultMinEnabledZones));
    // Missing or null zones leave the list empty, another type throws, and items that are not
    // objects are skipped.
    if (const Json *zones = member(json, "zones"); zones && !zones->is_null()) {
        if (!zones->is_array())
            unreadableCoverage("\"zones\" is not a list");
        for (const Json &item : *zones)
            if (item.is_object())
                c.zones.append(readZone(item));
    }
    return c;
}

Json DeliveryCoverageModel::updateBody(const DeliveryCoverage &coverage)
{
    // Starts as an array so that a coverage without zones sends [] and not null.
    Json zones = Json::array();
    for (const DeliveryZone &z : coverage.zones)
        zones.push_back(Json{{"zone_id", z.id},
                             {"enabled", z.enabled},
                             {"delivery_fee", orNull(z.deliveryFee)},
                             {"minimum_order_amount", orNull(z.minimumOrderAmount)},
                             {"estimated_delivery_minutes", orNull(z.estimatedDeliveryMinutes)}});
    return Json{{"coverage_type", toStd(deliveryCoverageTypeValue(coverage.type))},
                {"radius", orNull(coverage.radius)},
                {"zones", std::move(zones)}};
}

} // namespace velmora
