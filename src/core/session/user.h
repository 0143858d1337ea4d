#pragma once

#include <QSet>
#include <QString>

#include <optional>

namespace velmora {

// The signed-in person: the owner or an employee with a permission set.
struct User {
    qint64 id = 0;
    QString name;
    QString phone;
    std::optional<qint64> activeStoreId;
    QString role;
    QSet<QString> permissions;

    // The role "owner" may do everything; everybody else needs the key.
    [[nodiscard]] bool can(const QString &permission) const
    {
        return role == QLatin1String("owner") || permissions.contains(permission);
    }

    bool operator==(const User &) const = default;
};

} // namespace velmora
