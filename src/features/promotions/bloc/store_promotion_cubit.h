#pragma once

#include "core/bloc/close_aware_cubit.h"
#include "features/promotions/bloc/store_promotion_state.h"
#include "features/promotions/domain/promotion_repository.h"

#include <QCoro/QCoroTask>

namespace velmora {

// The holder of the offers tab: loads the offers, switches one on with the owner's
// settings or off, and fetches the short product list of the gift offers. Overlapping
// loads apply their answers as they arrive; saves and switch-offs of different offers
// run side by side, each removing only its own id when done.
class StorePromotionCubit final : public CloseAwareCubit<StorePromotionState> {
    Q_OBJECT
public:
    explicit StorePromotionCubit(PromotionRepository &repository, QObject *parent = nullptr);

    // Without `forceRefresh` a loaded, non-empty list serves.
    QCoro::Task<void> fetchPromotions(bool forceRefresh = false);
    QCoro::Task<void> savePromotion(qint64 promotionId, Json settings);
    QCoro::Task<void> deletePromotion(qint64 promotionId);
    // True when the product list is there (an empty one included).
    QCoro::Task<bool> ensureProductsLoaded();

private:
    PromotionRepository &_repository;
};

} // namespace velmora
