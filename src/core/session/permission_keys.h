#pragma once

#include <QLatin1String>

namespace velmora {

// The permission keys of a signed-in employee. One list serves every side that reads them:
// `User::can`, the route guards and their main sections, the main navigation, and the
// employee pages that grant them. They go out and are compared exactly as written here.
namespace permission_keys {

inline constexpr QLatin1String orders{"orders"};
inline constexpr QLatin1String dashboard{"dashboard"};
inline constexpr QLatin1String products{"products"};
inline constexpr QLatin1String promotions{"promotions"};
inline constexpr QLatin1String comments{"comments"};
inline constexpr QLatin1String settings{"settings"};

// Every key, in the order in which the main sections are tried and the employee form
// offers them.
inline constexpr QLatin1String kAll[] = {orders, dashboard, products, promotions, comments, settings};

} // namespace permission_keys
} // namespace velmora
