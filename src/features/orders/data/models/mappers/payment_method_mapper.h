#pragma once

#include "features/orders/data/enums/payment_method.h"

#include <QString>

#include <optional>

namespace velmora {

// Lower-cases the text and matches "online", "cod" and "wallet"; anything else, none
// included, is unknown.
[[nodiscard]] PaymentMethod paymentMethodFrom(const std::optional<QString> &text);

} // namespace velmora
