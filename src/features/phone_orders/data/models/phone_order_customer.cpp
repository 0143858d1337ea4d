/*
 * Reads a customer and the saved addresses out of JSON. Each fromJson() first insists on an
 * object, then takes its fields through number() and text(), which treat a missing key and a null
 * alike. A kind that can't be accepted goes to refuse(), which throws std::invalid_argument, so
 * one bad address fails the whole customer.
 */
#include "features/phone_orders/data/models/phone_order_customer.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace velmora {

namespace {

[[noreturn]] void refuse(const char *key, const char *expected, const Json *value)
{
    const std::string got = value ? std::string(value->type_name()) : std::string("nothing");
    throw std::invalid_argument(std::string("phone order \"") + key + "\": expected " + expected + ", got " + got);
}

bool isAbsent(const Json *value)
{
    return !value || value->is_null();
}

// The value must already be known to be a number. The fraction is cut towards zero: 12.9 gives 12
// and -12.9 gives -12.
qint64 truncatedNumber(const Json &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    const double d = std::trunc(value.get<double>());
    // Casting a double outside the range of qint64 is undefined, so large values are clamped just
    // below the limit. The negated test also catches NaN, which ends up as the maximum.
    if (!(std::abs(d) < 9.2e18))
        return d < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return qint64(d);
}

// A number with its fraction dropped; the fallback when absent; any other kind fails.
qint64 number(const Json &json, const char *key, qint64 fallback)
{
    const Json *value = member(json, key);
    if (isAbsent(value))
        return fallback;
    if (!value->is_number())
        refuse(key, "a number", value);
    return truncatedNumber(*value);
}

QString text(const Json &json, const char *key, const QString &fallback)
{
    const Json *value = member(json, key);
    return isAbsent(value) ? fallback : jsonText(*value);
}

} // namespace

PhoneOrderAddress PhoneOrderAddress::fromJson(const Json &json)
{
    if (!json.is_object())
        refuse("address", "an object", &json);
    const Json *id = member(json, "id");
    if (!id || !id->is_number())
        refuse("id", "a number", id);
    return PhoneOrderAddress{truncatedNumber(*id), text(json, "body", QString())};
}

PhoneOrderCustomer PhoneOrderCustomer::fromJson(const Json &json)
{
    if (!json.is_object())
        refuse("data", "an object", &json);
    PhoneOrderCustomer c;
    const Json *exists = member(json, "exists");
    // More lenient than the other fields: a missing key or a value that is not a boolean reads as
    // false instead of throwing.
    c.exists = exists && exists->is_boolean() && exists->get<bool>();
    c.phone = text(json, "phone", QString());
    c.name = text(json, "name", QString());
    if (const Json *addresses = member(json, "addresses"); !isAbsent(addresses)) {
        if (!addresses->is_array())
            refuse("addresses", "a list", addresses);
        for (const Json &address : *addresses)
            c.addresses.append(PhoneOrderAddress::fromJson(address));
    }
    c.orderCount = number(json, "order_count", 0);
    c.totalOrderPrice = number(json, "total_order_price", 0);
    c.lastOrderLabel = text(json, "last_order_label", QStringLiteral("-"));
    return c;
}

// A name that is given but empty still replaces the old one; only nullopt keeps it.
PhoneOrderCustomer PhoneOrderCustomer::copyWith(QList<PhoneOrderAddress> addresses, std::optional<QString> name) const
{
    PhoneOrderCustomer copy = *this;
    copy.addresses = std::move(addresses);
    if (name)
        copy.name = std::move(*name);
    return copy;
}

} // namespace velmora
