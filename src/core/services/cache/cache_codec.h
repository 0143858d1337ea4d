#pragma once

#include "core/json/json.h"

#include <functional>

namespace velmora {

// How one cached type goes to and from the stored "value". decode throws on a value it
// cannot read.
template <typename T>
struct CacheCodec {
    std::function<T(const Json &)> decode;
    std::function<Json(const T &)> encode;
};

} // namespace velmora
