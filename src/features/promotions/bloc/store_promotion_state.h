#pragma once

#include "features/promotions/domain/promotion.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace velmora {

enum class StorePromotionStatus { initial, loading, success, failure };

// The special offers of the active store, the short products the gift offers choose
// from, and the offers being saved or switched off.
struct StorePromotionState {
    QList<StorePromotionEntity> promotions; // highest priority first
    QList<ProductMinimalEntity> products;
    StorePromotionStatus status = StorePromotionStatus::initial;
    QSet<qint64> savingIds;
    QSet<qint64> deletingIds;
    std::optional<QString> error;     // the last load failed: shown in place of the list
    std::optional<QString> uiMessage; // one-shot message for a snack bar

    bool operator==(const StorePromotionState &) const = default;

    // An absent value keeps the old one; `clearMessages` drops both messages, also one
    // given with it.
    struct Changes {
        std::optional<QList<StorePromotionEntity>> promotions;
        std::optional<QList<ProductMinimalEntity>> products;
        std::optional<StorePromotionStatus> status;
        std::optional<QSet<qint64>> savingIds;
        std::optional<QSet<qint64>> deletingIds;
        std::optional<QString> error;
        std::optional<QString> uiMessage;
        bool clearMessages = false;
    };
    [[nodiscard]] StorePromotionState copyWith(Changes c) const
    {
        StorePromotionState next = *this;
        if (c.promotions)
            next.promotions = std::move(*c.promotions);
        if (c.products)
            next.products = std::move(*c.products);
        if (c.status)
            next.status = *c.status;
        if (c.savingIds)
            next.savingIds = std::move(*c.savingIds);
        if (c.deletingIds)
            next.deletingIds = std::move(*c.deletingIds);
        if (c.clearMessages) {
            next.error.reset();
            next.uiMessage.reset();
        } else {
            if (c.error)
                next.error = std::move(c.error);
            if (c.uiMessage)
                next.uiMessage = std::move(c.uiMessage);
        }
        return next;
    }
};

} // namespace velmora
