#pragma once

#include <QString>

#include <array>
#include <optional>

namespace velmora {

// The status of an order. The declaration order is binding: views compare by index.
// The store moves an order from pending to accepted or rejected; sent and delivered
// come from the platform only.
enum class OrderStatus { pending, accepted, rejected, sent, delivered, unknown };

inline constexpr std::array<OrderStatus, 6> kOrderStatuses{OrderStatus::pending, OrderStatus::accepted,
                                                           OrderStatus::rejected, OrderStatus::sent,
                                                           OrderStatus::delivered, OrderStatus::unknown};

// The value's name, which is also its text in the owner API ("pending", ...).
[[nodiscard]] QString orderStatusName(OrderStatus status);

// Lower-cases the text and matches the five API texts; anything else, none included,
// is unknown.
[[nodiscard]] OrderStatus orderStatusFrom(const std::optional<QString> &text);

} // namespace velmora
