/*
 * The customer's name and phone on an order, each empty when the answer has none.
 */
#pragma once

#include "core/json/json.h"

#include <QString>

namespace velmora {

struct OrderCustomer {
    QString name;
    QString phone;

    bool operator==(const OrderCustomer &) const = default;

    [[nodiscard]] static OrderCustomer fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

} // namespace velmora
