/*
 * Turns the JSON of the bootstrap answer into typed records. AppBootstrapModel::fromJson is the
 * entry and calls the other three parsers, which read their keys through the small helpers at the
 * top. For most keys a missing or null value gives a default, while a value of the wrong type
 * throws an AppError that names the key.
 */
#include "features/app_bootstrap/data/app_bootstrap_model.h"

#include "core/utils/error_info.h"

#include <QRegularExpression>

namespace velmora {
namespace {

[[noreturn]] void fail(const char *key, const char *expected)
{
    throw AppError(QStringLiteral("bootstrap data: \"%1\" must be %2").arg(QLatin1String(key), QLatin1String(expected)));
}

// Treats a key that is missing and one that is null alike, giving a null pointer for both. A
// pointer it returns points into the given JSON and lasts no longer than that.
const Json *present(const Json &json, const char *key)
{
    const Json *value = member(json, key);
    return value && !value->is_null() ? value : nullptr;
}

qint64 integerOr(const Json &json, const char *key, qint64 fallback)
{
    const Json *value = present(json, key);
    if (!value)
        return fallback;
    // A number with a fraction part, such as 3.0, and a text such as "3" both throw here; they do
    // not fall back.
    if (!value->is_number_integer())
        fail(key, "an integer");
    return value->get<qint64>();
}

QString textOr(const Json &json, const char *key, const QString &fallback)
{
    const Json *value = present(json, key);
    if (!value)
        return fallback;
    if (!value->is_string())
        fail(key, "a text");
    return QString::fromStdString(value->get<std::string>());
}

// Only the JSON value true counts; "true", 1 and anything else are false.
bool exactlyTrue(const Json &json, const char *key)
{
    const Json *value = member(json, key);
    return value && value->is_boolean() && value->get<bool>();
}

const Json &objectOrEmpty(const Json &json, const char *key)
{
    // Static, because the function returns a reference that must stay valid after the call. It
    // lets the parsers read an absent object as one in which every key is missing.
    static const Json empty = Json::object();
    const Json *value = present(json, key);
    if (!value)
        return empty;
    if (!value->is_object())
        fail(key, "an object");
    return *value;
}

// A whole number written as text, as a server may send a version either way.
std::optional<qint64> wholeNumber(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    const QString trimmed = text.trimmed();
    // " 42 " gives 42, while "4.2", "v4" and an empty text give none.
    if (!pattern.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    // Digits alone are not enough: a number too large for 64 bits matches the pattern but fails
    // the conversion, and gives none.
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

UserModel UserModel::fromJson(const Json &json)
{
    if (!json.is_object())
        throw AppError(QStringLiteral("bootstrap data: \"user\" must be an object"));
    UserModel user;
    user.id = integerOr(json, "id", 0);
    user.name = textOr(json, "name", {});
    // Stays empty for a missing or null key, so that "no active store" differs from a store with
    // the id 0.
    if (const Json *active = present(json, "active_store_id")) {
        if (!active->is_number_integer())
            fail("active_store_id", "an integer or null");
        user.activeStoreId = active->get<qint64>();
    }
    user.phone = textOr(json, "phone", {});
    user.hasStore = exactlyTrue(json, "has_store");
    // Without a role in the answer the record keeps its default, "owner".
    if (const Json *role = present(json, "role"))
        user.role = jsonText(*role);
    if (const Json *permissions = present(json, "permissions")) {
        if (!permissions->is_array())
            fail("permissions", "a list or null");
        // Entries are turned into text whatever their type, and the set keeps a repeated
        // permission once.
        for (const Json &entry : *permissions)
            user.permissions.insert(jsonText(entry));
    }
    return user;
}

AppModel AppModel::fromJson(const Json &json)
{
    AppModel app;
    app.minVersion = integerOr(json, "min_version", 0);
    app.latestVersion = integerOr(json, "latest_version", 0);
    app.forceUpdate = exactlyTrue(json, "force_update");
    app.updateUrl = textOr(json, "update_url", {});
    return app;
}

CacheModel CacheModel::fromJson(const Json &json)
{
    CacheModel cache;
    cache.globalVersion = integerOr(json, "global_version", 0);
    // More lenient than global_version: the value is read through its text, and one that is not a
    // whole number leaves the version empty instead of throwing.
    if (const Json *version = present(json, "categories_version"))
        cache.categoriesVersion = wholeNumber(jsonText(*version));
    return cache;
}

AppBootstrapModel AppBootstrapModel::fromJson(const Json &json)
{
    if (!json.is_object())
        throw AppError(QStringLiteral("bootstrap data: \"data\" must be an object"));
    AppBootstrapModel model;
    // A null user is a valid answer and leaves the record empty; a user of another type throws in
    // UserModel::fromJson.
    if (const Json *user = present(json, "user"))
        model.user = UserModel::fromJson(*user);
    // A missing "app" or "cache" is parsed as an empty object and so gives a record of defaults.
    model.app = AppModel::fromJson(objectOrEmpty(json, "app"));
    model.cache = CacheModel::fromJson(objectOrEmpty(json, "cache"));
    return model;
}

} // namespace velmora
