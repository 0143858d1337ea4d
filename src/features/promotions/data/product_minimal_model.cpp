/*
 * Converts the short product record between JSON and its entity, with the field type checks left
 * to promotion_json.
 */
#include "features/promotions/data/product_minimal_model.h"

#include "features/promotions/data/promotion_json.h"

#include <stdexcept>

namespace velmora {

ProductMinimalEntity ProductMinimalModel::fromJson(const Json &json)
{
    if (!json.is_object())
        throw std::invalid_argument("product: expected an object");
    ProductMinimalEntity product;
    // A missing or null id becomes 0 and a missing name an empty string, so neither fails the
    // product.
    product.id = promotion_json::optionalNumber(json, "id").value_or(0);
    product.name = promotion_json::optionalText(json, "name").value_or(QString());
    // Stays optional, which keeps an absent price distinct from a price of 0.
    product.price = promotion_json::optionalNumber(json, "price");
    return product;
}

Json ProductMinimalModel::toJson(const ProductMinimalEntity &product)
{
    Json json = Json::object();
    json["id"] = product.id;
    json["name"] = toStd(product.name);
    return json;
}

QList<ProductMinimalEntity> ProductMinimalModel::listFromJson(const Json &array)
{
    if (!array.is_array())
        throw std::invalid_argument("products: expected a list");
    QList<ProductMinimalEntity> out;
    out.reserve(qsizetype(array.size()));
    // One element that throws discards the whole list.
    for (const Json &element : array)
        out.append(fromJson(element));
    return out;
}

} // namespace velmora
