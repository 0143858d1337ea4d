#pragma once

#include "core/json/json.h"

#include <QString>

namespace velmora {

// Where the order goes; the text is empty for a pickup.
struct OrderAddress {
    QString text;
    double lat = 0.0;
    double lng = 0.0;

    bool operator==(const OrderAddress &) const = default;

    [[nodiscard]] static OrderAddress fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

} // namespace velmora
