#pragma once

#include <QString>

#include <optional>

namespace velmora {

// Where a tapped desktop notification leads: today's pending orders, or one campaign
// invitation of a store.
struct NotificationDestination {
    std::optional<qint64> invitationId;
    std::optional<qint64> storeId;

    [[nodiscard]] bool isCampaign() const { return invitationId && storeId; }

    // None, "orders" and anything unreadable lead to the orders; a campaign payload with
    // both ids above 0 (as numbers or texts) to that invitation. Never throws.
    [[nodiscard]] static NotificationDestination fromPayload(const std::optional<QString> &payload);

    bool operator==(const NotificationDestination &) const = default;
};

// The destination without ids.
inline constexpr NotificationDestination kOrdersDestination{};

} // namespace velmora
