/*
 * Decides from the session's token, user and permissions whether a path may be shown.
 * globalRedirect() settles the signed-out case first, then finds the key that guards the path, and
 * on a refusal picks the first section the user can open. Nothing is stored here, so each call
 * judges the session as it is at that moment. The lookup table guards every main section's path
 * with that section's own key, so a redirect target passes the same check.
 */
#include "ui/router/route_permissions.h"

#include <iterator>
#include <utility>

#include "core/session/auth_session.h"

namespace velmora::route_permissions {
namespace {

constexpr bool sameText(QLatin1String a, QLatin1String b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a.data()[i] != b.data()[i])
            return false;
    return true;
}

constexpr bool sectionsFollowTheKeys()
{
    constexpr auto keys = std::size(permission_keys::kAll);
    // Comes before the loop to keep both indexes in range. A key added, dropped or moved on one
    // side only stops the build.
    if (std::size(kMainSections) != keys)
        return false;
    for (size_t i = 0; i < keys; ++i)
        if (!sameText(kMainSections[i].key, permission_keys::kAll[i]))
            return false;
    return true;
}
static_assert(sectionsFollowTheKeys(), "one main section per permission key, in the keys' order");

} // namespace

bool isSignInPath(const QString &path)
{
    return path.startsWith(QLatin1String("/login")) || path.startsWith(QLatin1String("/otp"))
           || path.startsWith(QLatin1String("/splash"));
}

std::optional<QString> permissionForLocation(const QString &path)
{
    namespace K = permission_keys;
    static constexpr std::pair<const char *, QLatin1String> table[] = {
        {"/orders", K::orders},         {"/dashboard", K::dashboard}, {"/analytics", K::dashboard},
        {"/settlement", K::dashboard},  {"/products", K::products},   {"/promotions", K::promotions},
        {"/comments", K::comments},     {"/settings", K::settings},   {"/printers", K::settings},
    };
    for (const auto &[prefix, key] : table)
        if (path.startsWith(QLatin1String(prefix)))
            return QString(key);
    return std::nullopt;
}

QString firstAllowedLocation(const AuthSession &session)
{
    for (const MainSection &section : kMainSections)
        if (session.can(section.key))
            return QString::fromLatin1(section.path);
    return QStringLiteral("/no-access");
}

std::optional<QString> globalRedirect(const QString &path, const AuthSession &session)
{
    const bool signInPage = isSignInPath(path);
    if (!session.hasToken())
        return signInPage ? std::nullopt : std::optional<QString>(QStringLiteral("/login"));
    // A token without a user leaves the path alone, as there are no permissions to judge by.
    const auto &user = session.user();
    if (!user || signInPage)
        return std::nullopt;
    // A path without a key, such as "/support" or "/no-access", stays allowed. "/products/7"
    // without the products permission leads to "/orders" if that one is granted.
    bool allowed = true;
    if (path.startsWith(QLatin1String("/employees")))
        allowed = user->isOwner();
    else if (const auto key = permissionForLocation(path))
        allowed = session.can(*key);
    if (allowed)
        return std::nullopt;
    return firstAllowedLocation(session);
}

} // namespace velmora::route_permissions
