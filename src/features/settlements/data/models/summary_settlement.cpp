/*
 * Reads the balance preview and refuses doubtful numbers: an absent or null member counts as 0,
 * but a text, a fraction or a number beyond qint64 throws with the key in its message, so no
 * half-read summary is returned.
 */
#include "features/settlements/data/models/summary_settlement.h"

#include <limits>
#include <stdexcept>

namespace velmora {

namespace {

qint64 strictInt(const Json &json, const char *key)
{
    const Json *value = member(json, key);
    if (!value || value->is_null())
        return 0;
    if (value->is_number_unsigned()) {
        // An unsigned value above the qint64 maximum skips the else branch and falls through to
        // the throw.
        if (value->get<quint64>() <= quint64(std::numeric_limits<qint64>::max()))
            return qint64(value->get<quint64>());
    } else if (value->is_number_integer()) {
        return value->get<qint64>();
    }
    // A float ends here even when its fraction is zero, such as 1500.0.
    throw std::invalid_argument(std::string("settlement summary value is not a whole number: ") + key);
}

} // namespace

SummarySettlement SummarySettlement::fromJson(const Json &json)
{
    if (!json.is_object())
        throw std::invalid_argument("settlement summary is not an object");
    SummarySettlement s;
    s.grossSales = strictInt(json, "gross_sales");
    s.orderCount = strictInt(json, "order_count");
    s.deliveryByStore = strictInt(json, "delivery_by_store");
    s.collectedByStore = strictInt(json, "collected_by_store");
    s.discountByStore = strictInt(json, "discount_by_store");
    s.autoCoupon = strictInt(json, "auto_coupon");
    s.payableAmount = strictInt(json, "payable_amount");
    return s;
}

} // namespace velmora
