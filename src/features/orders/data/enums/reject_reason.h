#pragma once

#include "features/orders/domain/texts.h"

#include <QString>

#include <array>

namespace velmora {

// Why the store refuses an order, in the order the reject sheet lists them.
enum class RejectReason { noResponse, outOfStock, storeClosed };

inline constexpr std::array<RejectReason, 3> kRejectReasons{RejectReason::noResponse, RejectReason::outOfStock,
                                                            RejectReason::storeClosed};

// The number the owner API knows the reason by, sent as "reason_id": 1, 3 and 5.
[[nodiscard]] inline int reasonId(RejectReason reason)
{
    switch (reason) {
    case RejectReason::noResponse:
        return 1;
    case RejectReason::outOfStock:
        return 3;
    case RejectReason::storeClosed:
        return 5;
    }
    return 1;
}

// The label of the reject sheet.
[[nodiscard]] inline QString title(RejectReason reason)
{
    switch (reason) {
    case RejectReason::noResponse:
        return order_texts::kReasonNoResponse;
    case RejectReason::outOfStock:
        return order_texts::kReasonOutOfStock;
    case RejectReason::storeClosed:
        return order_texts::kReasonStoreClosed;
    }
    return {};
}

} // namespace velmora
