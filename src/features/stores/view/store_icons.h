#pragma once

namespace velmora {

// The stores feature's icons beside the kit's own; drawn through AppIcons like them.
namespace StoreIcons {
inline constexpr const char *bolt = "bolt";
inline constexpr const char *storefront = "storefront";
inline constexpr const char *checkCircle = "check_circle";
inline constexpr const char *today = "today";
inline constexpr const char *block = "block";
// Points right: "back" in a right-to-left layout.
inline constexpr const char *arrowForward = "arrow_forward";
} // namespace StoreIcons

} // namespace velmora
