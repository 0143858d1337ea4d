/*
 * Builds a User from a JSON record and throws an AppError at the first value that breaks a rule.
 * Required keys are looked up with member(), most optional ones through present(), which treats
 * null like a missing key.
 */
#include "core/session/user.h"

#include "core/utils/error_info.h"

namespace velmora {
namespace {

[[noreturn]] void fail(const char *key, const char *expected)
{
    throw AppError(QStringLiteral("user record: \"%1\" must be %2").arg(QLatin1String(key), QLatin1String(expected)));
}

const Json *present(const Json &json, const char *key)
{
    const Json *value = member(json, key);
    return value && !value->is_null() ? value : nullptr;
}

} // namespace

User User::fromJson(const Json &json)
{
    if (!json.is_object())
        throw AppError(QStringLiteral("user record: not an object"));

    const Json *id = member(json, "id");
    if (!id || !id->is_number_integer())
        fail("id", "an integer");
    // The name, the phone and has_store are only checked for their type; User has no field for
    // them.
    const Json *name = member(json, "name");
    if (!name || !name->is_string())
        fail("name", "a text");
    const Json *phone = member(json, "phone");
    if (!phone || !phone->is_string())
        fail("phone", "a text");
    if (const Json *hasStore = present(json, "has_store"); hasStore && !hasStore->is_boolean())
        fail("has_store", "a boolean");

    User user;
    user.id = id->get<qint64>();
    if (const Json *active = present(json, "active_store_id")) {
        if (!active->is_number_integer())
            fail("active_store_id", "an integer or null");
        user.activeStoreId = active->get<qint64>();
    }
    // "role" wins over "user_type". Only when both are missing or null does the record become an
    // owner, for whom can() allows everything.
    if (const Json *role = present(json, "role"))
        user.role = jsonText(*role);
    else if (const Json *type = present(json, "user_type"))
        user.role = jsonText(*type);
    else
        user.role = QStringLiteral("owner");
    // Missing or null permissions leave the set empty, and repeated entries collapse into one.
    if (const Json *permissions = present(json, "permissions")) {
        if (!permissions->is_array())
            fail("permissions", "a list or null");
        for (const Json &entry : *permissions)
            user.permissions.insert(jsonText(entry));
    }
    return user;
}

} // namespace velmora
