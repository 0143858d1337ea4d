#pragma once

#include "core/session/user.h"

#include <QString>

#include <optional>

namespace velmora {

// The newest desktop build and its update rule.
struct AppEntity {
    qint64 latestVersion = 0;
    bool forceUpdate = false;
    QString updateUrl;

    bool operator==(const AppEntity &) const = default;
};

// What the splash needs of the bootstrap data: the signed-in user (none when the token
// is missing or not valid) and the app's update rule.
struct AppBootstrapEntity {
    std::optional<User> user;
    AppEntity app;

    bool operator==(const AppBootstrapEntity &) const = default;
};

} // namespace velmora
