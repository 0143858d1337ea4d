#pragma once

#include "core/json/json.h"

#include <QString>

namespace velmora {

// An option or add-on of an order line. Every key is required and typed.
struct OrderProductDetails {
    QString id;
    QString productId;
    QString name;
    qint64 quantity = 0;
    double price = 0.0; // toman, held as a real number

    bool operator==(const OrderProductDetails &) const = default;

    [[nodiscard]] static OrderProductDetails fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

} // namespace velmora
