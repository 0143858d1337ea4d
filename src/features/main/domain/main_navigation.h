#pragma once

#include <QList>
#include <QString>

#include <memory>

namespace velmora {

struct User;

enum class NavigationGroup { main, growth, management };

// One section of the main area as the shell lists it.
struct MainNavigationItem {
    QString label;
    QString icon;          // AppIcons name
    QString routeName;
    QString path;
    QString permissionKey; // empty: everybody sees it
    NavigationGroup group = NavigationGroup::main;
};

struct NavigationSectionData {
    QString title;
    NavigationGroup group = NavigationGroup::main;
};

namespace MainNavigation {
// The shell's seven sections, in the order they are listed.
[[nodiscard]] const QList<MainNavigationItem> &items();
// The drawer's group headers, in order.
[[nodiscard]] const QList<NavigationSectionData> &sections();

// The sections the user may open, in table order; all of them while no user is loaded
// yet, so the frame never starts empty.
[[nodiscard]] QList<MainNavigationItem> available(const std::shared_ptr<const User> &user);

// The index in `items` of the section a location (path with query) belongs to, or -1.
// The employee pages belong to settings.
[[nodiscard]] int currentIndex(const QString &location, const QList<MainNavigationItem> &items);

// The unseen-invitation badge: the count below 100, else "99+", in Persian digits.
[[nodiscard]] QString badgeText(int count);
// What a screen reader says for the badge.
[[nodiscard]] QString badgeAccessibleText(int count);
} // namespace MainNavigation

} // namespace velmora
