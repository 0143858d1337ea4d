/*
 * Turns a permission key into the label, icon and description shown for it, from two constant
 * tables that hold the same six keys. A key that is not in the table gives an empty optional, so
 * callers test the result before using it.
 */
#include "features/employees/view/employee_permissions.h"

#include "core/session/permission_keys.h"
#include "features/employees/view/texts.h"

#include <QHash>

namespace velmora::employee_permissions {

namespace K = permission_keys;
namespace EmployeesT = employees_texts;

std::optional<QString> label(const QString &key)
{
    // Built on the first call and only read after that. A new key needs an entry here as well as
    // in info(): an employee card skips a key that has no label.
    static const QHash<QString, QString> labels{
        {K::orders, EmployeesT::kOrders},         {K::dashboard, EmployeesT::kDashboard}, {K::products, EmployeesT::kProducts},
        {K::promotions, EmployeesT::kPromotions}, {K::comments, EmployeesT::kComments},   {K::settings, EmployeesT::kSettings},
    };
    const auto it = labels.constFind(key);
    return it == labels.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

std::optional<PermissionInfo> info(const QString &key)
{
    static const QHash<QString, PermissionInfo> infos{
        {K::orders, {QStringLiteral("receipt_long"), EmployeesT::kOrdersText}},
        {K::dashboard, {QStringLiteral("nav_analytics"), EmployeesT::kDashboardText}},
        {K::products, {QStringLiteral("nav_fastfood"), EmployeesT::kProductsText}},
        {K::promotions, {QStringLiteral("nav_sell"), EmployeesT::kPromotionsText}},
        {K::comments, {QStringLiteral("nav_comment"), EmployeesT::kCommentsText}},
        {K::settings, {QStringLiteral("nav_settings"), EmployeesT::kSettingsText}},
    };
    const auto it = infos.constFind(key);
    return it == infos.constEnd() ? std::nullopt : std::optional<PermissionInfo>(*it);
}

} // namespace velmora::employee_permissions
