#pragma once

#include <QString>

namespace velmora {

// Longest texts a log report carries, before the ellipsis.
inline constexpr qsizetype kLogMessageLimit = 4000;
inline constexpr qsizetype kLogErrorLimit = 8000;
inline constexpr qsizetype kLogStackTraceLimit = 20000;
inline constexpr qsizetype kLogContextTextLimit = 8000;

// Removes credentials and mobile numbers from a text that leaves the process or is written
// to disk: bearer tokens, JSON Web Tokens, and Iranian mobile numbers ("09…", "989…",
// "+98 9…", "0098…") written with Latin, Persian or Arabic-Indic digits. Digits inside a
// longer run of digits are left alone, so order numbers and amounts survive.
[[nodiscard]] QString redactSensitive(const QString &text);

// Cuts a text to at most `limit` UTF-16 units and appends "…" when it was longer. The cut
// never splits a surrogate pair, so the result is always valid text.
[[nodiscard]] QString truncateForLog(const QString &text, qsizetype limit);

// What a log text goes through: redaction first, so a secret straddling the limit is never
// sent in part, then the cut.
[[nodiscard]] QString sanitizeForLog(const QString &text, qsizetype limit);

} // namespace velmora
