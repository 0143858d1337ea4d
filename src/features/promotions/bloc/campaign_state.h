/*
 * Carries the campaign data as a plain value that is replaced, not edited: copyWith() builds the
 * next state from the current one and a set of changes, and fresh() starts again from the defaults
 * for a store.
 */
#pragma once

#include "features/promotions/domain/campaign.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace velmora {

// The campaign data of one screen for one store. `error` and `message` are one-shot:
// a copy drops them unless they are given again; `storeId` never changes in a copy.
struct CampaignState {
    QList<CampaignInvitation> list;
    std::optional<CampaignInvitation> detail;
    bool loading = false;
    bool loadingMore = false;
    bool busy = false;
    std::optional<QString> error;
    std::optional<QString> message;
    // Both start at 1, so a fresh state reads as being on its last page.
    qint64 page = 1;
    qint64 lastPage = 1;
    qint64 unseen = 0;
    std::optional<qint64> storeId;
    std::optional<QDateTime> serverTime;
    QList<ProductMinimalEntity> products;

    struct Changes {
        std::optional<QList<CampaignInvitation>> list;
        // Two levels, since an empty detail is itself a value: an unset outer optional keeps the
        // detail, a set outer one with nothing inside clears it.
        std::optional<std::optional<CampaignInvitation>> detail;
        std::optional<bool> loading;
        std::optional<bool> loadingMore;
        std::optional<bool> busy;
        // One level is enough here, because leaving it unset already means clearing.
        std::optional<QString> error;
        std::optional<QString> message;
        std::optional<qint64> page;
        std::optional<qint64> lastPage;
        std::optional<qint64> unseen;
        std::optional<QDateTime> serverTime;
        std::optional<QList<ProductMinimalEntity>> products;
    };

    [[nodiscard]] CampaignState copyWith(Changes changes) const
    {
        CampaignState next = *this;
        if (changes.list)
            next.list = std::move(*changes.list);
        if (changes.detail)
            next.detail = std::move(*changes.detail);
        if (changes.loading)
            next.loading = *changes.loading;
        if (changes.loadingMore)
            next.loadingMore = *changes.loadingMore;
        if (changes.busy)
            next.busy = *changes.busy;
        // Assigned without a test, unlike the other fields: a copy that only sets busy loses the
        // error shown before, so a caller that wants to keep it must pass it again.
        next.error = std::move(changes.error);
        next.message = std::move(changes.message);
        if (changes.page)
            next.page = *changes.page;
        if (changes.lastPage)
            next.lastPage = *changes.lastPage;
        if (changes.unseen)
            next.unseen = *changes.unseen;
        if (changes.serverTime)
            next.serverTime = *changes.serverTime;
        if (changes.products)
            next.products = std::move(*changes.products);
        return next;
    }

    // The initial state of a store, optionally with an error: how the holder starts over.
    [[nodiscard]] static CampaignState fresh(std::optional<qint64> storeId, std::optional<QString> error = std::nullopt)
    {
        // List, detail, products and flags fall back to their defaults, so nothing of the previous
        // store is carried over.
        CampaignState state;
        state.storeId = storeId;
        state.error = std::move(error);
        return state;
    }

    // Compares every field, so two states that differ only in their message are not equal.
    friend bool operator==(const CampaignState &, const CampaignState &) = default;
};

} // namespace velmora
