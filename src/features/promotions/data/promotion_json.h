#pragma once

#include "core/json/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The strict field readers of the promotion answers: a field that holds a JSON type other
// than its own (null aside) throws, which fails the whole answer; absent or null gives none.
namespace velmora::promotion_json {

// Any JSON number, truncated toward zero; one outside 64 bits throws.
[[nodiscard]] std::optional<qint64> optionalNumber(const Json &object, const char *key);
[[nodiscard]] std::optional<QString> optionalText(const Json &object, const char *key);
[[nodiscard]] std::optional<bool> optionalBool(const Json &object, const char *key);
// An ISO-8601 text; another type or an unreadable text throws.
[[nodiscard]] std::optional<QDateTime> optionalDateTime(const Json &object, const char *key);

// A JSON number truncated toward zero, range-checked before the truncation.
[[nodiscard]] std::optional<qint64> truncatedNumber(const Json &value);

} // namespace velmora::promotion_json
