#pragma once

#include <QString>

#include <any>
#include <optional>

namespace velmora {

// Readers of route parameters and extra data.

// The text (none counts as empty) as a whole number when it is 1 or more.
[[nodiscard]] std::optional<qint64> positiveRouteId(const std::optional<QString> &text);

// The code screen's phone number: a text extra, trimmed; none when it is not a text or
// is blank.
[[nodiscard]] std::optional<QString> otpPhoneFromExtra(const std::any &extra);

} // namespace velmora
