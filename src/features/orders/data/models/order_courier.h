#pragma once

#include "core/json/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace velmora {

// The platform's courier of an order.
struct OrderCourier {
    QString id;
    QString name;
    QString phone;
    std::optional<QString> photoUrl;
    QDateTime arrivalAt; // the moment of reading when the API sends none
    qint64 eta = 0;

    bool operator==(const OrderCourier &) const = default;

    [[nodiscard]] static OrderCourier fromJson(const Json &json);
    // "arrival_at" as ISO 8601 text; "photo_url" also when none.
    [[nodiscard]] Json toJson() const;
};

} // namespace velmora
