#pragma once

#include "core/session/permission_keys.h"

#include <QString>

#include <optional>

namespace velmora {

class AuthSession;

// The rules that keep signed-out users on the sign-in pages and users without a
// permission off the pages it guards. Plain prefix tests on the path text: "/ordersX"
// counts as an orders path and "/settings-store" as a settings path.
namespace route_permissions {

// "/login", "/otp" and "/splash" and everything below them.
[[nodiscard]] bool isSignInPath(const QString &path);

// The permission key that guards the path, none for an unguarded one.
[[nodiscard]] std::optional<QString> permissionForLocation(const QString &path);

// The first main section the session's user may open, "/no-access" when none.
[[nodiscard]] QString firstAllowedLocation(const AuthSession &session);

// The main sections in the order they are tried, one per permission key, in the keys' order.
struct MainSection {
    QLatin1String key;
    const char *path;
};
inline constexpr MainSection kMainSections[] = {
    {permission_keys::orders, "/orders"},         {permission_keys::dashboard, "/dashboard"},
    {permission_keys::products, "/products"},     {permission_keys::promotions, "/promotions"},
    {permission_keys::comments, "/comments"},     {permission_keys::settings, "/settings"},
};

// Where the path must go instead, none to stay.
[[nodiscard]] std::optional<QString> globalRedirect(const QString &path, const AuthSession &session);

} // namespace route_permissions
} // namespace velmora
