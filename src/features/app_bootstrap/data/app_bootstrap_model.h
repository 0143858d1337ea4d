#pragma once

#include "core/json/json.h"

#include <QSet>
#include <QString>

#include <optional>

namespace velmora {

// The bootstrap answer's records. Unlike the profile record every key has a default;
// a value of another type than a key accepts throws AppError.

struct UserModel {
    qint64 id = 0;
    QString name;
    std::optional<qint64> activeStoreId;
    QString phone;
    bool hasStore = false;
    QString role = QStringLiteral("owner");
    QSet<QString> permissions;

    [[nodiscard]] static UserModel fromJson(const Json &json);
    bool operator==(const UserModel &) const = default;
};

struct AppModel {
    qint64 minVersion = 0;
    qint64 latestVersion = 0;
    bool forceUpdate = false;
    QString updateUrl;

    [[nodiscard]] static AppModel fromJson(const Json &json);
    bool operator==(const AppModel &) const = default;
};

struct CacheModel {
    qint64 globalVersion = 0;
    std::optional<qint64> categoriesVersion;

    [[nodiscard]] static CacheModel fromJson(const Json &json);
    bool operator==(const CacheModel &) const = default;
};

struct AppBootstrapModel {
    std::optional<UserModel> user;
    AppModel app;
    CacheModel cache;

    [[nodiscard]] static AppBootstrapModel fromJson(const Json &json);
    bool operator==(const AppBootstrapModel &) const = default;
};

} // namespace velmora
