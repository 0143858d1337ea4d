#pragma once

#include "core/json/json.h"

namespace velmora {

// The server's balance preview of a date range: no document, no id. Read strictly: a value
// that is not a JSON whole number makes the whole answer unreadable (it throws).
struct SummarySettlement {
    qint64 grossSales = 0;
    qint64 orderCount = 0;
    qint64 deliveryByStore = 0;
    qint64 collectedByStore = 0;
    qint64 discountByStore = 0;
    qint64 autoCoupon = 0;
    // Below 0 the store owes the platform; 0 or above the platform owes the store.
    qint64 payableAmount = 0;

    bool operator==(const SummarySettlement &) const = default;

    [[nodiscard]] static SummarySettlement fromJson(const Json &json);
};

} // namespace velmora
