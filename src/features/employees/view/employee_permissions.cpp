#include "features/employees/view/employee_permissions.h"

#include "core/session/permission_keys.h"
#include "features/employees/view/texts.h"

#include <QHash>

namespace velmora::employee_permissions {

namespace K = permission_keys;
namespace T = employees_texts;

std::optional<QString> label(const QString &key)
{
    static const QHash<QString, QString> labels{
        {K::orders, T::kOrders},         {K::dashboard, T::kDashboard}, {K::products, T::kProducts},
        {K::promotions, T::kPromotions}, {K::comments, T::kComments},   {K::settings, T::kSettings},
    };
    const auto it = labels.constFind(key);
    return it == labels.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

std::optional<PermissionInfo> info(const QString &key)
{
    static const QHash<QString, PermissionInfo> infos{
        {K::orders, {QStringLiteral("receipt_long"), T::kOrdersText}},
        {K::dashboard, {QStringLiteral("nav_analytics"), T::kDashboardText}},
        {K::products, {QStringLiteral("nav_fastfood"), T::kProductsText}},
        {K::promotions, {QStringLiteral("nav_sell"), T::kPromotionsText}},
        {K::comments, {QStringLiteral("nav_comment"), T::kCommentsText}},
        {K::settings, {QStringLiteral("nav_settings"), T::kSettingsText}},
    };
    const auto it = infos.constFind(key);
    return it == infos.constEnd() ? std::nullopt : std::optional<PermissionInfo>(*it);
}

} // namespace velmora::employee_permissions
