#include "ui/router/route_permissions.h"

#include "core/session/auth_session.h"

namespace velmora::route_permissions {

bool isSignInPath(const QString &path)
{
    return path.startsWith(QLatin1String("/login")) || path.startsWith(QLatin1String("/otp"))
           || path.startsWith(QLatin1String("/splash"));
}

std::optional<QString> permissionForLocation(const QString &path)
{
    static const std::pair<const char *, const char *> table[] = {
        {"/orders", "orders"},       {"/dashboard", "dashboard"}, {"/analytics", "dashboard"},
        {"/settlement", "dashboard"}, {"/products", "products"},   {"/promotions", "promotions"},
        {"/comments", "comments"},   {"/settings", "settings"},   {"/printers", "settings"},
    };
    for (const auto &[prefix, key] : table)
        if (path.startsWith(QLatin1String(prefix)))
            return QString::fromLatin1(key);
    return std::nullopt;
}

QString firstAllowedLocation(const AuthSession &session)
{
    for (const MainSection &section : kMainSections)
        if (session.can(QString::fromLatin1(section.key)))
            return QString::fromLatin1(section.path);
    return QStringLiteral("/no-access");
}

std::optional<QString> globalRedirect(const QString &path, const AuthSession &session)
{
    const bool signInPage = isSignInPath(path);
    if (!session.hasToken())
        return signInPage ? std::nullopt : std::optional<QString>(QStringLiteral("/login"));
    const auto &user = session.user();
    if (!user || signInPage)
        return std::nullopt;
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
