#pragma once

#include "core/json/json.h"

#include <QSet>
#include <QString>

#include <optional>

namespace velmora {

// The signed-in person: the owner or an employee with a permission set.
struct User {
    qint64 id = 0;
    std::optional<qint64> activeStoreId;
    QString role;
    QSet<QString> permissions;

    [[nodiscard]] bool isOwner() const { return role == QLatin1String("owner"); }

    // The role "owner" may do everything; everybody else needs the key (exact match).
    [[nodiscard]] bool can(const QString &permission) const { return isOwner() || permissions.contains(permission); }

    // The "owner" record of the profile and sign-in answers. A record without "role" and
    // "user_type" is an owner. Throws AppError on a missing key or a value of the wrong type.
    [[nodiscard]] static User fromJson(const Json &json);

    bool operator==(const User &) const = default;
};

} // namespace velmora
