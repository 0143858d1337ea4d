/*
 * Reads and writes one coupon, taking the discount as an integer or as text.
 */
#include "features/orders/data/models/order_auto_coupons.h"

#include "features/orders/data/models/order_json_rules.h"

namespace velmora {

OrderAutoCoupon OrderAutoCoupon::fromJson(const Json &json)
{
    using namespace order_json;
    OrderAutoCoupon c;
    c.title = text(json, "title");
    if (const Json *amount = member(json, "discount_amount")) {
        // Text that does not parse gives 0; other kinds, such as the fraction 12.5, leave the
        // field as constructed.
        if (amount->is_number_integer())
            c.discountAmount = truncated(*amount);
        else if (amount->is_string())
            c.discountAmount = parseInteger(toQString(amount->get_ref<const std::string &>())).value_or(0);
    }
    c.description = optionalText(json, "description");
    return c;
}

Json OrderAutoCoupon::toJson() const
{
    Json out{{"title", toStd(title)}, {"discount_amount", discountAmount}};
    // Without a description the key is left out, not written as null.
    if (description)
        out["description"] = toStd(*description);
    return out;
}

} // namespace velmora
