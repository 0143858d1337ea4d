/*
 * Converts lists of models to JSON arrays and back, in order; one template serves both model
 * types, and each accessor hands out a single shared codec.
 */
#include "core/services/cache/cache_codecs.h"

#include <stdexcept>

namespace velmora {
namespace {

template <typename Model>
CacheCodec<std::vector<Model>> listCodec()
{
    CacheCodec<std::vector<Model>> codec;
    codec.decode = [](const Json &value) {
        // A record stored without a "value" reaches this point as null and is refused here too.
        if (!value.is_array())
            throw std::invalid_argument("cached value is not a list");
        std::vector<Model> out;
        out.reserve(value.size());
        for (const Json &element : value)
            out.push_back(Model::fromJson(element));
        return out;
    };
    codec.encode = [](const std::vector<Model> &list) {
        // Made an array explicitly: an empty list must be stored as [], because a default null
        // would fail the check in decode.
        Json out = Json::array();
        for (const Model &model : list)
            out.push_back(model.toJson());
        return out;
    };
    return codec;
}

} // namespace

const CacheCodec<std::vector<CategoryModel>> &categoryCodec()
{
    // Built on the first call and kept until the program exits, so the returned reference stays
    // valid.
    static const CacheCodec<std::vector<CategoryModel>> codec = listCodec<CategoryModel>();
    return codec;
}

const CacheCodec<std::vector<UnitModel>> &unitCodec()
{
    static const CacheCodec<std::vector<UnitModel>> codec = listCodec<UnitModel>();
    return codec;
}

} // namespace velmora
