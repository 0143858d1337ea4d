#pragma once

#include <QString>

#include <optional>

namespace velmora {

// How an order reaches the customer. Only read, never sent; the declaration order is binding.
enum class DeliveryMethod { delivery, inPersonPickup, preOrder, unknown };

// Compared exactly with "delivery", "in_person_pickup" and "pre_order" (no case folding,
// no trimming); anything else is unknown.
[[nodiscard]] inline DeliveryMethod deliveryMethodFrom(const std::optional<QString> &text)
{
    if (!text)
        return DeliveryMethod::unknown;
    if (*text == QLatin1String("delivery"))
        return DeliveryMethod::delivery;
    if (*text == QLatin1String("in_person_pickup"))
        return DeliveryMethod::inPersonPickup;
    if (*text == QLatin1String("pre_order"))
        return DeliveryMethod::preOrder;
    return DeliveryMethod::unknown;
}

} // namespace velmora
