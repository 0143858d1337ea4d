#pragma once

#include "features/promotions/domain/product_minimal.h"

#include <QList>

#include <any>
#include <optional>

namespace velmora {

// What the product selection page is opened with: the products to offer and the ids
// chosen before, in their order.
struct SelectProductsRouteData {
    QList<ProductMinimalEntity> products;
    QList<qint64> selectedIds;

    // The value itself, or a JSON object {"products": [{"id", "name", "price"}],
    // "selectedIds": [ids]} read by the short product rules; none for anything else or
    // when a value of the object can't be read.
    [[nodiscard]] static std::optional<SelectProductsRouteData> fromExtra(const std::any &extra);

    friend bool operator==(const SelectProductsRouteData &, const SelectProductsRouteData &) = default;
};

} // namespace velmora
