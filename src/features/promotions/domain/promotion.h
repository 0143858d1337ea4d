#pragma once

#include "core/json/json.h"
#include "features/promotions/domain/product_minimal.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace velmora {

// The kinds of special offer, in the order the screens pick each kind's look by.
enum class PromotionType { percentageDiscount, freeShipping, buyXGetY, spendXGetY, unknown };

// The wire text of a kind ("free_shipping"); "" for unknown.
[[nodiscard]] QString promotionTypeValue(PromotionType type);
// The first kind whose wire text equals `value` exactly (case matters); unknown otherwise.
[[nodiscard]] PromotionType promotionTypeFromValue(const std::optional<QString> &value);

// One percentage discount on one product for a date range.
struct DiscountEntity {
    qint64 id = 0;
    ProductMinimalEntity product;
    qint64 percent = 0;
    qint64 storeFundedPercent = 0;
    qint64 platformFundedPercent = 0;
    QString fundingSource = QStringLiteral("store"); // "store", "platform" or "shared"
    bool canManage = true;
    std::optional<QDateTime> startDate;
    std::optional<QDateTime> endDate;

    friend bool operator==(const DiscountEntity &, const DiscountEntity &) = default;
};

// The body that creates one discount per product, all with the same days and percent.
struct DiscountRequest {
    QList<qint64> productIds;
    QDateTime startDate;
    QDateTime endDate;
    qint64 percent = 0;

    // "product_ids", "start_date", "end_date", "percent" in this order; a UTC date ends
    // with "Z", a local one carries no zone.
    [[nodiscard]] Json toJson() const;

    friend bool operator==(const DiscountRequest &, const DiscountRequest &) = default;
};

// One special offer: a cart-level promotion the platform prepared, which the owner
// configures and switches on or off. The maps are the server's and are not interpreted
// here, apart from `settings`, which carries the settings sheet's keys.
struct StorePromotionEntity {
    qint64 id = 0;
    QString name;
    QString description;
    PromotionType type = PromotionType::unknown;
    qint64 priority = 0;
    bool isActive = false;
    bool canEdit = true;
    bool canDeactivate = true;
    bool isStackable = false;
    QString audience = QStringLiteral("all"); // "all" or "first_order"
    QString fundingSource = QStringLiteral("store");
    Json conditions = Json::object();
    Json benefit = Json::object();
    Json settings = Json::object();

    // The same offer switched on or off with other settings.
    [[nodiscard]] StorePromotionEntity copyWith(std::optional<bool> isActive, std::optional<Json> settings) const;

    friend bool operator==(const StorePromotionEntity &, const StorePromotionEntity &) = default;
};

} // namespace velmora
