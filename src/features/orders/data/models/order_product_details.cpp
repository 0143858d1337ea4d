/*
 * Reads and writes one option of an order line; the first missing or mistyped key throws.
 */
#include "features/orders/data/models/order_product_details.h"

#include "features/orders/data/models/order_json_rules.h"

namespace velmora {

OrderProductDetails OrderProductDetails::fromJson(const Json &json)
{
    using namespace order_json;
    OrderProductDetails d;
    d.id = strictText(json, "id");
    d.productId = strictText(json, "product_id");
    d.name = strictText(json, "name");
    // Stricter than the price: a quantity of 2.0 is refused, while a price may be 2 or 2.5 and
    // becomes a double.
    d.quantity = requiredInteger(json, "quantity");
    d.price = requiredNumber(json, "price");
    return d;
}

Json OrderProductDetails::toJson() const
{
    return Json{{"id", toStd(id)}, {"product_id", toStd(productId)}, {"name", toStd(name)}, {"quantity", quantity},
                {"price", price}};
}

} // namespace velmora
