/*
 * The keyed readers find their value with member and then branch on its JSON kind. The strict and
 * required ones hand a wrong kind to refuse, which throws, while the others settle for a text
 * form, a fallback or 0. Whole numbers pass through wholeNumberOf, which sends JSON numbers to
 * truncated and other non-null values to parseInteger.
 */
#include "features/orders/data/models/order_json_rules.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace velmora::order_json {

// A null pointer is reported as "nothing" and a JSON null as "null", so the message tells a
// missing key from a null one. Callers dereference the value right after this call, so it must
// never return.
void refuse(const char *key, const char *expected, const Json *value)
{
    const std::string got = value ? std::string(value->type_name()) : std::string("nothing");
    throw std::invalid_argument(std::string("order \"") + key + "\": expected " + expected + ", got " + got);
}

QString text(const Json &object, const char *key, const QString &fallback)
{
    const Json *value = member(object, key);
    return isAbsent(value) ? fallback : jsonText(*value);
}

std::optional<QString> optionalText(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (isAbsent(value))
        return std::nullopt;
    return jsonText(*value);
}

QString strictText(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (!value || !value->is_string())
        refuse(key, "a text", value);
    return toQString(value->get_ref<const std::string &>());
}

QString strictTextOrEmpty(const Json &object, const char *key)
{
    // A wrong kind still throws inside strictTextOrNone; only absent or null becomes the empty
    // text.
    return strictTextOrNone(object, key).value_or(QString());
}

std::optional<QString> strictTextOrNone(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (isAbsent(value))
        return std::nullopt;
    if (!value->is_string())
        refuse(key, "a text", value);
    return toQString(value->get_ref<const std::string &>());
}

std::optional<qint64> parseInteger(const QString &text)
{
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    const QString trimmed = text.trimmed();
    // Refuses "", "12.5" and "1e3" before the conversion.
    if (!integer.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    // Digits beyond the 64-bit range match the pattern but fail here: "9223372036854775808" gives
    // none, while the same value as a JSON number is clamped by truncated.
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

qint64 truncated(const Json &number)
{
    // Tested first because is_number_integer is also true for unsigned values, and reading one
    // above the signed maximum as qint64 would not keep its value.
    if (number.is_number_unsigned()) {
        const auto value = number.get<std::uint64_t>();
        return value > std::uint64_t(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                                         : qint64(value);
    }
    if (number.is_number_integer())
        return number.get<qint64>();
    const double value = std::trunc(number.get<double>());
    // Converting a double outside the qint64 range is undefined, so both bounds sit just inside
    // 2^63 (about 9.223e18). -2.7 becomes -2, -1e19 the minimum and NaN 0.
    if (!(value > -9.2e18)) // also NaN
        return value < 0 ? std::numeric_limits<qint64>::min() : 0;
    if (value > 9.2e18)
        return std::numeric_limits<qint64>::max();
    return qint64(value);
}

qint64 wholeNumberOf(const Json &value)
{
    if (value.is_null())
        return 0;
    if (value.is_number())
        return truncated(value);
    return parseInteger(jsonText(value)).value_or(0);
}

qint64 wholeNumber(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    return value ? wholeNumberOf(*value) : 0;
}

bool requiredBool(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (!value || !value->is_boolean())
        refuse(key, "a boolean", value);
    return value->get<bool>();
}

qint64 requiredInteger(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    // 20.0 is not an integer here: the API sends whole minutes and counts as integers.
    if (!value || !(value->is_number_integer() || value->is_number_unsigned()))
        refuse(key, "an integer", value);
    // No fraction can reach this point; truncated only clamps an unsigned value that is too large.
    return truncated(*value);
}

double requiredNumber(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (!value || !value->is_number())
        refuse(key, "a number", value);
    return value->get<double>();
}

const Json &objectOrEmpty(const Json &object, const char *key)
{
    // Static because a reference to it is returned; a local object would be gone by then.
    static const Json empty = Json::object();
    const Json *value = member(object, key);
    return value && value->is_object() ? *value : empty;
}

} // namespace velmora::order_json
