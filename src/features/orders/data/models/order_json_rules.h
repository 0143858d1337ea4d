#pragma once

// The reading rules of the order record. Each throws std::invalid_argument when a value
// has a kind the rule refuses, so that one malformed order fails the whole answer.

#include "core/json/json.h"

#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>
#include <string>

namespace velmora::order_json {

[[noreturn]] void refuse(const char *key, const char *expected, const Json *value);

// Absent or null.
[[nodiscard]] inline bool isAbsent(const Json *value) { return !value || value->is_null(); }

// Any value in its text form (12 gives "12"); absent or null gives the fallback.
[[nodiscard]] QString text(const Json &object, const char *key, const QString &fallback = {});
[[nodiscard]] std::optional<QString> optionalText(const Json &object, const char *key);

// A JSON string and nothing else: required, or empty (none) when absent or null.
[[nodiscard]] QString strictText(const Json &object, const char *key);
[[nodiscard]] QString strictTextOrEmpty(const Json &object, const char *key);
[[nodiscard]] std::optional<QString> strictTextOrNone(const Json &object, const char *key);

// A number's integer part (toward zero); any other value's text parsed as a decimal
// integer (sign and surrounding blanks allowed), 0 when it does not parse.
[[nodiscard]] qint64 wholeNumberOf(const Json &value);
[[nodiscard]] qint64 wholeNumber(const Json &object, const char *key);
// A decimal integer text, or nothing.
[[nodiscard]] std::optional<qint64> parseInteger(const QString &text);
// A JSON number's integer part, clamped to the 64-bit range.
[[nodiscard]] qint64 truncated(const Json &number);

[[nodiscard]] bool requiredBool(const Json &object, const char *key);
[[nodiscard]] qint64 requiredInteger(const Json &object, const char *key);
[[nodiscard]] double requiredNumber(const Json &object, const char *key);

// The object under the key, or an empty object when it is absent or not an object.
[[nodiscard]] const Json &objectOrEmpty(const Json &object, const char *key);

// A list whose elements must be objects (null elements skipped); absent or null gives an
// empty list; anything but a list fails.
template <typename T, typename Read>
[[nodiscard]] QList<T> strictList(const Json &object, const char *key, Read read)
{
    QList<T> out;
    const Json *value = member(object, key);
    if (isAbsent(value))
        return out;
    if (!value->is_array())
        refuse(key, "a list", value);
    out.reserve(qsizetype(value->size()));
    for (const Json &element : *value) {
        if (element.is_null())
            continue;
        if (!element.is_object())
            refuse(key, "a list of objects", &element);
        out.append(read(element));
    }
    return out;
}

// A list whose elements that are not objects are skipped.
template <typename T, typename Read>
[[nodiscard]] QList<T> lenientList(const Json &object, const char *key, Read read)
{
    QList<T> out;
    const Json *value = member(object, key);
    if (isAbsent(value))
        return out;
    if (!value->is_array())
        refuse(key, "a list", value);
    for (const Json &element : *value)
        if (element.is_object())
            out.append(read(element));
    return out;
}

} // namespace velmora::order_json
