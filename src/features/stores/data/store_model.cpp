/*
 * Maps a store between its JSON form and the Store struct. storeFromJson goes key by key through
 * helpers that throw through refuse at the first value of a wrong type, so the caller gets a fully
 * read store or none. Dates are the lenient part: parseStoreDate gives nothing for text it cannot
 * read. storeToJson writes only the settings a save may change.
 */
#include "features/stores/data/store_model.h"

#include "core/utils/date_time_format.h"

#include <stdexcept>
#include <string>

namespace velmora {

namespace {

// Names the key, the expected type and the type found, as in: store "id": expected an integer, got
// string. A missing key is reported as "nothing".
[[noreturn]] void refuse(const char *key, const char *expected, const Json *value)
{
    const std::string got = value ? std::string(value->type_name()) : std::string("nothing");
    throw std::invalid_argument(std::string("store \"") + key + "\": expected " + expected + ", got " + got);
}

bool isAbsent(const Json *value)
{
    return !value || value->is_null();
}

// The check looks at the stored JSON type and not at the value, so 5.0 is refused as well.
qint64 requiredInteger(const Json &json, const char *key)
{
    const Json *v = member(json, key);
    if (!v || !v->is_number_integer())
        refuse(key, "an integer", v);
    return v->get<qint64>();
}

QString requiredText(const Json &json, const char *key)
{
    const Json *v = member(json, key);
    if (!v || !v->is_string())
        refuse(key, "a text", v);
    return toQString(v->get<std::string>());
}

// Null and missing both become an empty text, and storeToJson later sends that back as "" and not
// as null.
QString textOrEmpty(const Json &json, const char *key)
{
    const Json *v = member(json, key);
    if (isAbsent(v))
        return {};
    if (!v->is_string())
        refuse(key, "a text or null", v);
    return toQString(v->get<std::string>());
}

bool requiredBool(const Json &json, const char *key)
{
    const Json *v = member(json, key);
    if (!v || !v->is_boolean())
        refuse(key, "a boolean", v);
    return v->get<bool>();
}

} // namespace

std::optional<QDateTime> parseStoreDate(const Json *value)
{
    if (isAbsent(value))
        return std::nullopt;
    // A value that is not text is judged by its JSON text, so a number reaches the date parser
    // instead of throwing.
    const QString text = value->is_string() ? toQString(value->get<std::string>()) : jsonText(*value);
    if (text.isEmpty() || text == QLatin1String("null"))
        return std::nullopt;
    return parseIsoDateTime(text);
}

Store storeFromJson(const Json &json)
{
    if (!json.is_object())
        throw std::invalid_argument(std::string("store: expected an object, got ") + json.type_name());
    Store s;
    s.id = requiredInteger(json, "id");
    s.name = textOrEmpty(json, "name");
    s.address = requiredText(json, "address");
    s.phone = requiredText(json, "phone");
    s.emergencyPhone = textOrEmpty(json, "emergency_phone");

    const Json *logo = member(json, "logo");
    if (!isAbsent(logo)) {
        if (!logo->is_string())
            refuse("logo", "a text or null", logo);
        s.logo = toQString(logo->get<std::string>());
    }

    const Json *status = member(json, "status");
    if (!status || !status->is_number_integer())
        refuse("status", "an integer", status);
    s.status = status->get<int>();

    const Json *active = member(json, "is_active");
    // When the key is absent or null the struct's own default stays; it is not forced to false.
    if (!isAbsent(active)) {
        if (!active->is_boolean())
            refuse("is_active", "a boolean or null", active);
        s.isActive = active->get<bool>();
    }

    // An unreadable time leaves this empty and does not fail the store, unlike the typed fields
    // around it.
    s.closeUntil = parseStoreDate(member(json, "closed_until"));

    const Json *minPayment = member(json, "min_payment");
    if (!isAbsent(minPayment)) {
        if (!minPayment->is_number_integer())
            refuse("min_payment", "an integer or null", minPayment);
        s.minPayment = minPayment->get<qint64>();
    }

    s.isDeliveryByPlatform = requiredBool(json, "is_delivery_by_platform");
    s.isCod = requiredBool(json, "cash_on_delivery");
    s.isPickup = requiredBool(json, "pickup_available");

    // Older servers send this flag as 1; anything else but true means no.
    const Json *addOrder = member(json, "add_order");
    // The comparison is numeric, so 1.0 counts too. The text "1" gives false and does not throw,
    // unlike the flags read through requiredBool.
    s.addOrder = addOrder
                 && ((addOrder->is_boolean() && addOrder->get<bool>()) || (addOrder->is_number() && *addOrder == 1));
    return s;
}

// The logo, is_active and is_delivery_by_platform are left out as well, so changing them in the
// struct has no effect on what is sent.
Json storeToJson(const Store &store)
{
    Json body = Json::object();
    body["id"] = store.id;
    body["name"] = toStd(store.name);
    body["phone"] = toStd(store.phone);
    body["emergency_phone"] = toStd(store.emergencyPhone);
    body["address"] = toStd(store.address);
    body["min_payment"] = store.minPayment;
    body["cash_on_delivery"] = store.isCod;
    body["pickup_available"] = store.isPickup;
    body["add_order"] = store.addOrder;
    return body;
}

} // namespace velmora
