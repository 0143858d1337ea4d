#pragma once

#include "core/bloc/close_aware_cubit.h"
#include "features/promotions/domain/promotion_repository.h"

#include <QList>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace velmora {

enum class DiscountsStatus { initial, loading, success, failure };

// The store's active product discounts and the deletions under way.
struct DiscountsState {
    QList<DiscountEntity> discounts; // in the server's order
    DiscountsStatus status = DiscountsStatus::initial;
    std::optional<QString> error;     // the last list load's failure
    std::optional<QString> uiMessage; // shown once by the tab (a failed deletion)
    QSet<QString> pendingIds;         // "discount_<id>" of every deletion running

    bool operator==(const DiscountsState &) const = default;

    // An absent value keeps the old one; `clearError` drops `error` and `uiMessage`
    // whatever is given for them.
    struct Changes {
        std::optional<QList<DiscountEntity>> discounts;
        std::optional<DiscountsStatus> status;
        std::optional<QString> error;
        std::optional<QString> uiMessage;
        std::optional<QSet<QString>> pendingIds;
        bool clearError = false;
    };
    [[nodiscard]] DiscountsState copyWith(Changes c) const;

    [[nodiscard]] static QString pendingKey(qint64 discountId);
    [[nodiscard]] bool isDeleting(qint64 discountId) const { return pendingIds.contains(pendingKey(discountId)); }
};

// The discounts tab's holder. It loads once when its page makes it, and again only on a
// forced reload; deletions run side by side, each under its own pending key.
class DiscountsCubit final : public CloseAwareCubit<DiscountsState> {
    Q_OBJECT
public:
    explicit DiscountsCubit(PromotionRepository &repository, QObject *parent = nullptr);

    QCoro::Task<void> fetchDiscounts(bool forceRefresh = false);
    QCoro::Task<void> deleteDiscount(qint64 id);

private:
    PromotionRepository &_repository;
    quint64 _requests = 0;
};

} // namespace velmora
