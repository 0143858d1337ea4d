#pragma once

#include "core/utils/digits.h"

#include <QString>

namespace velmora {

// Amounts are whole toman. The screens show them in one of two forms:
// - Latin digits grouped by threes with "," (the number pattern "#,###"): 1,234,567;
// - Persian digits grouped with the Persian thousands separator U+066C: ۱٬۲۳۴٬۵۶۷.
[[nodiscard]] QString formatGrouped(qint64 value, DigitSet digits = DigitSet::latin);
// A fractional amount is rounded to the nearest whole number first (halves away from zero).
[[nodiscard]] QString formatGrouped(double value, DigitSet digits = DigitSet::latin);

// A sum or product of amounts held at the end of the 64-bit range it runs past, never wrapped
// round to the other sign: an absurd price from the platform times a quantity reads as the
// largest amount, on the screen and on paper alike, not as a negative one.
[[nodiscard]] qint64 saturatingAdd(qint64 a, qint64 b);
[[nodiscard]] qint64 saturatingMultiply(qint64 a, qint64 b);

// The grouped amount followed by " تومان".
[[nodiscard]] QString formatToman(qint64 value, DigitSet digits = DigitSet::latin);

} // namespace velmora
