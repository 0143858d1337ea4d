#pragma once

#include "core/json/json.h"

#include <QString>

namespace velmora {

// A sale unit as the owner API names it and as the caches keep it.
struct UnitModel {
    qint64 id = 0;
    QString name;

    bool operator==(const UnitModel &) const = default;

    // Needs an integer "id" and a text "name"; throws std::invalid_argument otherwise.
    [[nodiscard]] static UnitModel fromJson(const Json &json);
    // {"id", "name"}, in this order.
    [[nodiscard]] Json toJson() const;
};

} // namespace velmora
