#pragma once

#include <QDateTime>
#include <QString>

// CTest runs every test in the owners' zone, Asia/Tehran (+03:30 all year since 2022), and a
// few date tests a second time in UTC. A check that a time is shown in local time names
// what each zone must show, so that it fails when the program shows the other zone's time.
namespace velmora_test {

enum class Zone { tehran, utc, other };

inline Zone testZone()
{
    // Two instants half a year apart: a zone with a daylight-saving change is neither.
    const auto offset = [](int month) {
        return QDateTime(QDate(2025, month, 1), QTime(12, 0), Qt::LocalTime).offsetFromUtc();
    };
    const int winter = offset(1);
    if (winter != offset(7))
        return Zone::other;
    if (winter == 3 * 3600 + 30 * 60)
        return Zone::tehran;
    if (winter == 0)
        return Zone::utc;
    return Zone::other;
}

// The text expected in the zone the test runs in. In any other zone the answer cannot
// match what the program shows, and the failure says how to run the test.
inline QString byZone(const QString &tehran, const QString &utc)
{
    switch (testZone()) {
    case Zone::tehran:
        return tehran;
    case Zone::utc:
        return utc;
    case Zone::other:
        break;
    }
    return QStringLiteral("<run with TZ=Asia/Tehran or TZ=UTC>");
}

} // namespace velmora_test
