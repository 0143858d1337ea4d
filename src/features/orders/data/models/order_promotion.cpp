/*
 * Reads and writes special offers together with their gifts. Missing names and funding sources get
 * defaults and unreadable discounts become 0, but a gift quantity of the wrong kind throws, and
 * that failure passes through the promotion that holds the gift.
 */
#include "features/orders/data/models/order_promotion.h"

#include "features/orders/data/models/order_json_rules.h"
#include "features/orders/domain/texts.h"

namespace velmora {

OrderPromotionGift OrderPromotionGift::fromJson(const Json &json)
{
    using namespace order_json;
    OrderPromotionGift g;
    g.name = text(json, "name", order_texts::kGiftName);
    const Json *quantity = member(json, "quantity");
    // Absent means one gift, not 0 as wholeNumber would give. 2.9 becomes 2, while the text "2" is
    // refused.
    if (isAbsent(quantity))
        g.quantity = 1;
    else if (quantity->is_number())
        g.quantity = truncated(*quantity);
    else
        refuse("quantity", "a number", quantity);
    return g;
}

Json OrderPromotionGift::toJson() const
{
    return Json{{"name", toStd(name)}, {"quantity", quantity}};
}

OrderPromotion OrderPromotion::fromJson(const Json &json)
{
    using namespace order_json;
    OrderPromotion p;
    p.name = text(json, "name", order_texts::kPromotionName);
    p.discountAmount = wholeNumber(json, "discount_amount");
    p.shippingDiscount = wholeNumber(json, "shipping_discount");
    p.fundingSource = text(json, "funding_source", QStringLiteral("store"));
    // Elements that are not objects are dropped, so [null, 5, {}] leaves one gift with the default
    // name and quantity 1.
    p.giftItems = lenientList<OrderPromotionGift>(json, "gift_items", &OrderPromotionGift::fromJson);
    return p;
}

Json OrderPromotion::toJson() const
{
    Json gifts = Json::array();
    for (const OrderPromotionGift &g : giftItems)
        gifts.push_back(g.toJson());
    return Json{{"name", toStd(name)},
                {"discount_amount", discountAmount},
                {"shipping_discount", shippingDiscount},
                {"funding_source", toStd(fundingSource)},
                {"gift_items", std::move(gifts)}};
}

} // namespace velmora
