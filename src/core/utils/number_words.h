#pragma once

#include <QString>

#include <optional>

namespace velmora {

// The largest number written in words: fifteen digits.
inline constexpr qint64 maxNumberInWords = 999'999'999'999'999;

// A whole number in Persian words: 1250 -> "یک هزار و دویست و پنجاه", 0 -> "صفر";
// a negative number starts with "منفی". Nothing beyond fifteen digits.
[[nodiscard]] std::optional<QString> persianNumberWords(qint64 value);

} // namespace velmora
