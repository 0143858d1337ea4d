#pragma once

#include <QString>

#include <optional>

namespace velmora {

// What the employee pages show for a permission key. The keys themselves, and their order,
// are the program's one list (core/session/permission_keys.h); a key the server sends and
// this table lacks is kept in the employee's set but neither shown nor offered.
namespace employee_permissions {

// The label of a card chip and a form tile.
[[nodiscard]] std::optional<QString> label(const QString &key);

// The icon and the description a form tile shows.
struct PermissionInfo {
    QString icon;
    QString description;
};
[[nodiscard]] std::optional<PermissionInfo> info(const QString &key);

} // namespace employee_permissions
} // namespace velmora
