/*
 * Reads and writes an order's customer; a name or phone that is neither a string nor absent
 * throws.
 */
#include "features/orders/data/models/order_customer.h"

#include "features/orders/data/models/order_json_rules.h"

namespace velmora {

OrderCustomer OrderCustomer::fromJson(const Json &json)
{
    using namespace order_json;
    // Filled by position: both fields are QString, so a swap would still compile.
    return OrderCustomer{strictTextOrEmpty(json, "name"), strictTextOrEmpty(json, "phone")};
}

Json OrderCustomer::toJson() const
{
    return Json{{"name", toStd(name)}, {"phone", toStd(phone)}};
}

} // namespace velmora
