/*
 * Same shape as a category, read and written by the shared helpers; "unit" appears only in
 * exception messages.
 */
#include "core/models/unit_model.h"

#include "core/models/id_name_json.h"

namespace velmora {

UnitModel UnitModel::fromJson(const Json &json)
{
    auto [id, name] = detail::readIdAndName(json, "unit");
    return UnitModel{id, std::move(name)};
}

Json UnitModel::toJson() const
{
    return detail::writeIdAndName(id, name);
}

} // namespace velmora
