#pragma once

#include <QString>
#include <QStringList>

#include <array>

namespace velmora {

// The cache entries; each is stored under its own name.
enum class CacheKey {
    categories,
    units,
    products,
    profile,
    productCategories,
};

inline constexpr std::array<CacheKey, 5> kAllCacheKeys{CacheKey::categories, CacheKey::units, CacheKey::products,
                                                       CacheKey::profile, CacheKey::productCategories};

// The preference key of an entry: "categories", "units", "products", "profile", "productCategories".
[[nodiscard]] QString cacheKeyName(CacheKey key);

} // namespace velmora
