#pragma once

#include <QString>

#include <optional>

namespace velmora {

// The checks of the store settings form, each giving the message shown under its field
// or nothing when the text is acceptable. "Normalised" below means Persian and
// Arabic-Indic digits turned into Latin digits, then trimmed.
namespace store_settings {

// Required; normalised an integer, beginning with "0", exactly 11 characters.
[[nodiscard]] std::optional<QString> validatePhone(const QString &text);
// Empty is fine; otherwise a mobile number: an optional "+98" or "0", then 9 and nine digits.
[[nodiscard]] std::optional<QString> validateEmergencyPhone(const QString &text);
// At least two characters once trimmed.
[[nodiscard]] std::optional<QString> validateAddress(const QString &text);
// Required; normalised a whole number, not negative.
[[nodiscard]] std::optional<QString> validateMinPayment(const QString &text);

[[nodiscard]] QString normalise(const QString &text);

} // namespace store_settings

} // namespace velmora
