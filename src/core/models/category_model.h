#pragma once

#include "core/json/json.h"

#include <QString>

namespace velmora {

// A product category as the owner API sends it and as the caches keep it.
struct CategoryModel {
    qint64 id = 0;
    QString name;

    bool operator==(const CategoryModel &) const = default;

    // Needs an integer "id" and a text "name"; throws std::invalid_argument otherwise.
    [[nodiscard]] static CategoryModel fromJson(const Json &json);
    // {"id", "name"}, in this order.
    [[nodiscard]] Json toJson() const;
};

} // namespace velmora
