#pragma once

#include "features/promotions/domain/promotion_repository.h"

namespace velmora {

class ApiService;
class ConsoleLogger;

// Stateless over the owner-API client: one instance serves the whole process, and
// overlapping calls answer their own callers.
class PromotionRepositoryImpl final : public PromotionRepository {
public:
    // `logger` may be null (an unexpected failure then goes to Qt's warning channel only).
    explicit PromotionRepositoryImpl(ApiService &api, ConsoleLogger *logger = nullptr);

    QCoro::Task<ApiResult<QList<StorePromotionEntity>>> getStorePromotions() override;
    QCoro::Task<ApiResult<QList<DiscountEntity>>> getDiscounts() override;
    QCoro::Task<ApiResult<QList<ProductMinimalEntity>>> getMinimalProducts() override;
    QCoro::Task<EmptyResult> createDiscounts(DiscountRequest request) override;
    QCoro::Task<EmptyResult> deleteDiscount(qint64 discountId) override;
    QCoro::Task<EmptyResult> deleteStorePromotion(qint64 promotionId) override;
    QCoro::Task<EmptyResult> saveStorePromotion(qint64 promotionId, Json settings) override;

private:
    template <typename T, typename Parse>
    QCoro::Task<ApiResult<T>> _request(QCoro::Task<HttpResponse> call, Parse parse, const char *operation);

    ApiService &_api;
    ConsoleLogger *_logger;
};

} // namespace velmora
