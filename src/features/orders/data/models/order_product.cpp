/*
 * Reads and writes one order line with its options. Most fields tolerate odd kinds, but the image
 * must be a string and each option must pass its own strict reader, so one bad option fails the
 * whole line.
 */
#include "features/orders/data/models/order_product.h"

#include "features/orders/data/models/order_json_rules.h"

namespace velmora {

namespace {

// A number's integer part; any other value's text parsed as an integer; none when
// absent or when it does not parse ("" included).
std::optional<qint64> readSubtotal(const Json &json)
{
    const Json *value = member(json, "subtotal");
    if (order_json::isAbsent(value))
        return std::nullopt;
    if (value->is_number())
        return order_json::truncated(*value);
    // Keeps an unreadable text apart from a real 0, which wholeNumber would merge: "12.5" gives
    // none, the number 12.5 gives 12.
    return order_json::parseInteger(jsonText(*value));
}

} // namespace

OrderProduct OrderProduct::fromJson(const Json &json)
{
    using namespace order_json;
    OrderProduct p;
    p.id = text(json, "id");
    p.name = strictTextOrEmpty(json, "name");
    p.image = strictText(json, "image");
    p.price = wholeNumber(json, "price");
    p.discount = wholeNumber(json, "discount");
    p.count = wholeNumber(json, "count");
    p.subtotal = readSubtotal(json);
    p.category = optionalText(json, "category");
    p.unit = text(json, "unit");
    p.details = strictList<OrderProductDetails>(json, "details", &OrderProductDetails::fromJson);
    return p;
}

// This form cannot be read back by fromJson, which requires the "image" left out here.
Json OrderProduct::toJson() const
{
    Json out{{"id", toStd(id)}, {"name", toStd(name)}, {"price", price}, {"count", count}, {"unit", toStd(unit)}};
    if (subtotal)
        out["subtotal"] = *subtotal;
    // Starts as an array so that a line without options writes [] and not null.
    Json lines = Json::array();
    for (const OrderProductDetails &d : details)
        lines.push_back(d.toJson());
    out["details"] = std::move(lines);
    return out;
}

} // namespace velmora
