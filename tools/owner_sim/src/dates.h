#pragma once

// Calendar and text forms of times as the platform writes them.

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace owner_sim {

struct JalaliDate {
    int year = 0;
    int month = 0; // 1..12
    int day = 0;   // 1..31
};

[[nodiscard]] JalaliDate toJalali(const QDate &date);
[[nodiscard]] QDate fromJalali(int year, int month, int day); // invalid QDate when out of range
[[nodiscard]] std::optional<QDate> parseJalaliText(const QString &text); // "1404/01/01"
[[nodiscard]] QString jalaliText(const QDate &date);                     // "1404/01/01"

// "1404/01/15 14:32" (local time, Latin digits): the display text of an order's "created_at".
[[nodiscard]] QString displayDateTime(const QDateTime &time);
// "2025-03-21T10:00:00.000000Z": the platform's ISO text of an instant.
[[nodiscard]] QString isoUtc(const QDateTime &time);
// "2025-03-21T00:00:00.000" local, as the client sends close-until dates.
[[nodiscard]] QString isoLocal(const QDateTime &time);
// Accepts "2025-03-01 00:00:00.000", "2025-03-01T00:00:00", "2025-03-01" (local) and ISO with Z/offset.
[[nodiscard]] std::optional<QDateTime> parseClientTime(const QString &text);

} // namespace owner_sim
