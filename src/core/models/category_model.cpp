/*
 * Both directions use the shared id-and-name helpers; "category" serves only to name the record in
 * exception messages.
 */
#include "core/models/category_model.h"

#include "core/models/id_name_json.h"

namespace velmora {

CategoryModel CategoryModel::fromJson(const Json &json)
{
    auto [id, name] = detail::readIdAndName(json, "category");
    return CategoryModel{id, std::move(name)};
}

Json CategoryModel::toJson() const
{
    return detail::writeIdAndName(id, name);
}

} // namespace velmora
