#pragma once

#include "core/json/json.h"
#include "features/promotions/domain/promotion.h"

#include <QList>

namespace velmora {

// The reading rules of the discount and offer answers: a number field takes any JSON
// number, truncated; a field holding another JSON type than its own (null aside), a
// missing required field or an unreadable date throws, and so fails the whole answer.

struct DiscountModel : DiscountEntity {
    [[nodiscard]] static DiscountModel fromJson(const Json &json);
    [[nodiscard]] DiscountEntity toEntity() const { return DiscountEntity(*this); }
};

struct StorePromotionModel : StorePromotionEntity {
    [[nodiscard]] static StorePromotionModel fromJson(const Json &json);
};

namespace promotion_answers {

// "promotions" at the top level; not a list reads as none. Highest priority first, equal
// priorities in the server's order.
[[nodiscard]] QList<StorePromotionEntity> storePromotions(const Json &body);
// "discounts" at the top level; not a list reads as none. In the server's order.
[[nodiscard]] QList<DiscountEntity> discounts(const Json &body);
// "products" at the top level; absent or null reads as none, anything but a list fails.
[[nodiscard]] QList<ProductMinimalEntity> minimalProducts(const Json &body);

} // namespace promotion_answers

} // namespace velmora
