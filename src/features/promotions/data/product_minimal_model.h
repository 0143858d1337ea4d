#pragma once

#include "core/json/json.h"
#include "features/promotions/domain/product_minimal.h"

#include <QList>

namespace velmora {

// Strict reading: a number field takes any JSON number, truncated; a field holding
// another JSON type than its own (null aside) throws, and so fails the whole answer.
struct ProductMinimalModel {
    [[nodiscard]] static ProductMinimalEntity fromJson(const Json &json);
    // "id" and "name" only: the server never takes a price from here.
    [[nodiscard]] static Json toJson(const ProductMinimalEntity &product);
    // Each element an object read as above, in order.
    [[nodiscard]] static QList<ProductMinimalEntity> listFromJson(const Json &array);
};

} // namespace velmora
