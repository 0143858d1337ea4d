#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace velmora {

// The date-time text forms of the owner API. Qt keeps milliseconds only, so the
// microsecond digits that the API's own form adds when they are not zero never appear.

// ISO-8601 extended form with milliseconds, e.g. 2025-03-21T00:00:00.000. A UTC value
// ends with "Z"; a local value has no zone; a value with a fixed offset is written as
// its UTC instant with "Z". No time-zone conversion happens for local values.
[[nodiscard]] QString formatIsoDateTime(const QDateTime &value);

// The same form for the value in local time, never with a zone.
[[nodiscard]] QString formatIsoLocalDateTime(const QDateTime &value);

// "yyyy-MM-dd HH:mm:ss.zzz" in local time, e.g. 2024-03-20 00:00:00.000.
[[nodiscard]] QString formatApiDateTime(const QDateTime &value);

// Reads an ISO-8601 date or date-time as the owner API writes them:
//   2025-03-21 | 20250321 | 2025-03-21T10:15 | 2025-03-21 10:15:30.123456 | ...Z | ...+03:30
// A blank may stand for the "T"; the fraction may have any number of digits (kept to the
// millisecond). With "Z" or an offset the result is that instant in UTC; without a zone it
// is local time. Anything else, including out-of-range fields, gives nothing.
[[nodiscard]] std::optional<QDateTime> parseIsoDateTime(const QString &text);

} // namespace velmora
