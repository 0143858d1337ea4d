#pragma once

#include "core/json/json.h"

#include <QList>
#include <QString>

namespace velmora {

// A gift item of a special offer.
struct OrderPromotionGift {
    QString name;
    qint64 quantity = 1;

    bool operator==(const OrderPromotionGift &) const = default;

    [[nodiscard]] static OrderPromotionGift fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

// A special offer applied to the order; "platform" as funding source marks one the
// platform pays for.
struct OrderPromotion {
    QString name;
    qint64 discountAmount = 0;
    qint64 shippingDiscount = 0;
    QString fundingSource;
    QList<OrderPromotionGift> giftItems;

    bool operator==(const OrderPromotion &) const = default;

    [[nodiscard]] static OrderPromotion fromJson(const Json &json);
    // The order's map form only (the API never receives one).
    [[nodiscard]] Json toJson() const;
};

} // namespace velmora
