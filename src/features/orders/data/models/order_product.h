#pragma once

#include "core/json/json.h"
#include "features/orders/data/models/order_product_details.h"

#include <QList>
#include <QString>

#include <optional>

namespace velmora {

// One line of an order.
struct OrderProduct {
    QString id;
    QString name;
    QString image;
    qint64 price = 0;
    qint64 discount = 0;
    qint64 count = 0;
    std::optional<qint64> subtotal;
    std::optional<QString> category;
    QString unit;
    QList<OrderProductDetails> details; // the line's options

    bool operator==(const OrderProduct &) const = default;

    [[nodiscard]] static OrderProduct fromJson(const Json &json);
    // "id", "name", "price", "count", "unit", "subtotal" (when present), "details".
    [[nodiscard]] Json toJson() const;
};

} // namespace velmora
