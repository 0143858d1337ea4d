#pragma once

#include "core/json/json.h"

#include <QString>

namespace velmora {

// An extra item of the order (packaging and the like).
struct OrderExtra {
    QString name;
    qint64 price = 0;
    qint64 quantity = 0;

    bool operator==(const OrderExtra &) const = default;

    [[nodiscard]] static OrderExtra fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

} // namespace velmora
