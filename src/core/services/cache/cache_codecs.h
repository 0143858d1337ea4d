#pragma once

#include "core/models/category_model.h"
#include "core/models/unit_model.h"
#include "core/services/cache/cache_codec.h"

#include <vector>

namespace velmora {

// Lists of categories and of units, each a JSON list of {"id", "name"} objects.
[[nodiscard]] const CacheCodec<std::vector<CategoryModel>> &categoryCodec();
[[nodiscard]] const CacheCodec<std::vector<UnitModel>> &unitCodec();

} // namespace velmora
