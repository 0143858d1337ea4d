#pragma once

#include "core/json/json.h"
#include "core/network/api_result.h"
#include "features/promotions/domain/promotion.h"

#include <QCoro/QCoroTask>

namespace velmora {

// The promotions feature's door to the owner API for product discounts and special
// offers. No call names a store: the server answers for the active one. Never throws.
class PromotionRepository {
public:
    virtual ~PromotionRepository() = default;

    // Highest priority first; equal priorities keep the server's order.
    virtual QCoro::Task<ApiResult<QList<StorePromotionEntity>>> getStorePromotions() = 0;
    virtual QCoro::Task<ApiResult<QList<DiscountEntity>>> getDiscounts() = 0;
    virtual QCoro::Task<ApiResult<QList<ProductMinimalEntity>>> getMinimalProducts() = 0;
    virtual QCoro::Task<EmptyResult> createDiscounts(DiscountRequest request) = 0;
    virtual QCoro::Task<EmptyResult> deleteDiscount(qint64 discountId) = 0;
    // Switches the offer off for the store.
    virtual QCoro::Task<EmptyResult> deleteStorePromotion(qint64 promotionId) = 0;
    // Stores the settings and switches the offer on; `settings` is sent as a copy with
    // "is_active" true.
    virtual QCoro::Task<EmptyResult> saveStorePromotion(qint64 promotionId, Json settings) = 0;
};

} // namespace velmora
