/*
 * Turns the loosely typed argument of a route into typed page data: a ready value is copied out as
 * it is, while a JSON object is checked for shape first and then converted inside a try block, so
 * that bad input ends as nullopt.
 */
#include "features/promotions/view/select_products_route_data.h"

#include "core/json/json.h"
#include "features/promotions/data/product_minimal_model.h"
#include "features/promotions/data/promotion_json.h"

#include <exception>

namespace velmora {

std::optional<SelectProductsRouteData> SelectProductsRouteData::fromExtra(const std::any &extra)
{
    if (const auto *data = std::any_cast<SelectProductsRouteData>(&extra))
        return *data;
    const auto *json = std::any_cast<Json>(&extra);
    if (!json || !json->is_object())
        return std::nullopt;
    const auto products = json->find("products");
    const auto ids = json->find("selectedIds");
    // The end() tests come first, because a missing key gives an iterator that must not be
    // dereferenced.
    if (products == json->end() || ids == json->end() || !products->is_array() || !ids->is_array())
        return std::nullopt;
    try {
        SelectProductsRouteData data;
        data.products = ProductMinimalModel::listFromJson(*products);
        for (const Json &id : *ids) {
            const std::optional<qint64> value = promotion_json::truncatedNumber(id);
            if (!value)
                return std::nullopt;
            data.selectedIds.append(*value);
        }
        return data;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace velmora
