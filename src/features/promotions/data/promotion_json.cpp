/*
 * Reads single fields out of a JSON object under strict type rules. The optional readers first
 * look the key up through present(), which merges "absent" and "null" into none, then check the
 * JSON type and throw with the key's name on a mismatch. Numbers pass through truncatedNumber(),
 * and date-times are read as text first.
 */
#include "features/promotions/data/promotion_json.h"

#include "core/utils/date_time_format.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace velmora::promotion_json {
namespace {

const Json *present(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    return value && !value->is_null() ? value : nullptr;
}

[[noreturn]] void wrongType(const char *key, const Json &value)
{
    throw std::invalid_argument(std::string("\"") + key + "\": unexpected " + value.type_name());
}

} // namespace

std::optional<qint64> truncatedNumber(const Json &value)
{
    // Must come before the signed test: the JSON library counts unsigned values as integers too,
    // and reading one above the qint64 maximum as signed would wrap it. 2^63 gives none here.
    if (value.is_number_unsigned()) {
        const auto u = value.get<quint64>();
        if (u > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(u);
    }
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // 2^63 itself does not fit; everything strictly inside (-2^63 - 1, 2^63) truncates into range.
        if (!std::isfinite(d) || d >= 9223372036854775808.0 || d <= -9223372036854775809.0)
            return std::nullopt;
        // Drops the fraction without rounding: 2.9 gives 2 and -2.9 gives -2.
        return qint64(std::trunc(d));
    }
    return std::nullopt;
}

std::optional<qint64> optionalNumber(const Json &object, const char *key)
{
    const Json *value = present(object, key);
    if (!value)
        return std::nullopt;
    // A number written as text, such as "5", fails here instead of being converted.
    if (!value->is_number())
        wrongType(key, *value);
    // The type is already known to be a number, so none can only mean a value that
    // truncatedNumber() refused for its range or for not being finite.
    const std::optional<qint64> n = truncatedNumber(*value);
    if (!n)
        throw std::out_of_range(std::string("\"") + key + "\": out of range");
    return n;
}

std::optional<QString> optionalText(const Json &object, const char *key)
{
    const Json *value = present(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        wrongType(key, *value);
    return toQString(value->get<std::string>());
}

std::optional<bool> optionalBool(const Json &object, const char *key)
{
    const Json *value = present(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_boolean())
        wrongType(key, *value);
    return value->get<bool>();
}

std::optional<QDateTime> optionalDateTime(const Json &object, const char *key)
{
    // Reuses the text reader, so a number in a date field throws as a wrong type, while an empty
    // or malformed text gets as far as the parser.
    const std::optional<QString> text = optionalText(object, key);
    if (!text)
        return std::nullopt;
    std::optional<QDateTime> parsed = parseIsoDateTime(*text);
    if (!parsed)
        throw std::invalid_argument(std::string("\"") + key + "\": not an ISO-8601 date-time");
    return parsed;
}

} // namespace velmora::promotion_json
