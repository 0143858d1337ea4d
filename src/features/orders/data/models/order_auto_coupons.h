#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>

namespace velmora {

// An automatic coupon applied to the order.
struct OrderAutoCoupon {
    QString title;
    qint64 discountAmount = 0;
    std::optional<QString> description;

    bool operator==(const OrderAutoCoupon &) const = default;

    // "discount_amount": an integer, or a text holding one; anything else (5000.0 too) is 0.
    [[nodiscard]] static OrderAutoCoupon fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

} // namespace velmora
