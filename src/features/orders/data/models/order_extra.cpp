/*
 * Reads and writes one extra of an order, with unreadable numbers taken as 0.
 */
#include "features/orders/data/models/order_extra.h"

#include "features/orders/data/models/order_json_rules.h"

namespace velmora {

OrderExtra OrderExtra::fromJson(const Json &json)
{
    using namespace order_json;
    // Filled by position, so price must stay before quantity as declared.
    return OrderExtra{text(json, "name"), wholeNumber(json, "price"), wholeNumber(json, "quantity")};
}

Json OrderExtra::toJson() const
{
    return Json{{"name", toStd(name)}, {"price", price}, {"quantity", quantity}};
}

} // namespace velmora
