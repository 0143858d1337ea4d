/*
 * Describes the sections of the main area as fixed tables and answers questions about them: which
 * ones a user may open, which one a location belongs to, and what the badge says. The functions
 * keep no state besides the tables. An index from currentIndex counts in the list passed to it, so
 * callers must use it with that same filtered list and not with items().
 */
#include "features/main/domain/main_navigation.h"

#include "core/session/permission_keys.h"
#include "core/session/user.h"
#include "core/utils/digits.h"
#include "features/main/domain/texts.h"

namespace velmora {

const QList<MainNavigationItem> &MainNavigation::items()
{
    using G = NavigationGroup;
    // Built on the first call and not at program start, because it copies strings that are
    // themselves globals and must have been constructed before.
    static const QList<MainNavigationItem> table{
        {main_texts::orders, QStringLiteral("nav_list"), QStringLiteral("orders"), QStringLiteral("/orders"),
         permission_keys::orders, G::main},
        {main_texts::dashboard, QStringLiteral("nav_analytics"), QStringLiteral("dashboard"),
         QStringLiteral("/dashboard"), permission_keys::dashboard, G::main},
        {main_texts::products, QStringLiteral("nav_fastfood"), QStringLiteral("products"), QStringLiteral("/products"),
         permission_keys::products, G::main},
        {main_texts::promotions, QStringLiteral("nav_sell"), QStringLiteral("promotions"),
         QStringLiteral("/promotions"), permission_keys::promotions, G::growth},
        {main_texts::comments, QStringLiteral("nav_comment"), QStringLiteral("comments"), QStringLiteral("/comments"),
         permission_keys::comments, G::growth},
        {main_texts::support, QStringLiteral("nav_support"), QStringLiteral("support"), QStringLiteral("/support"),
         QString(), G::management},
        {main_texts::settings, QStringLiteral("nav_settings"), QStringLiteral("settings"), QStringLiteral("/settings"),
         permission_keys::settings, G::management},
    };
    return table;
}

const QList<NavigationSectionData> &MainNavigation::sections()
{
    static const QList<NavigationSectionData> table{
        {main_texts::groupMain, NavigationGroup::main},
        {main_texts::groupGrowth, NavigationGroup::growth},
        {main_texts::groupManagement, NavigationGroup::management},
    };
    return table;
}

QList<MainNavigationItem> MainNavigation::available(const std::shared_ptr<const User> &user)
{
    QList<MainNavigationItem> out;
    // The null test stands before can(), so a missing user is not dereferenced. An item with an
    // empty key passes whoever the user is.
    for (const MainNavigationItem &item : items())
        if (item.permissionKey.isEmpty() || !user || user->can(item.permissionKey))
            out.append(item);
    return out;
}

int MainNavigation::currentIndex(const QString &location, const QList<MainNavigationItem> &items)
{
    // No path in the table starts with "/employees", so without this branch these pages would
    // select nothing. If settings was filtered out for this user, the answer is -1.
    if (location.startsWith(QLatin1String("/employees"))) {
        for (int i = 0; i < items.size(); ++i)
            if (items[i].permissionKey == permission_keys::settings)
                return i;
        return -1;
    }
    // A prefix is enough, so "/promotions/campaigns" selects promotions. The first match wins: a
    // new path that extends another one must stand before it in the table.
    for (int i = 0; i < items.size(); ++i)
        if (location.startsWith(items[i].path))
            return i;
    return -1;
}

QString MainNavigation::badgeText(int count)
{
    // 99 is still written out and 100 becomes the overflow text, which is stored with Latin digits
    // and therefore converted too.
    return count < 100 ? toPersianDigits(QString::number(count)) : toPersianDigits(main_texts::badgeOverflow);
}

QString MainNavigation::badgeAccessibleText(int count)
{
    // The real number is spoken even where the badge shows the overflow text, so 120 is read as
    // 120.
    return toPersianDigits(QString::number(count)) + main_texts::badgeUnseenSuffix;
}

} // namespace velmora
