/*
 * Builds changed copies of a schedule, its days and its shifts, finds a day by weekday, and
 * supplies the default shifts. An edit works from the inside out: copy the shift, put it in a new
 * list, copy the day with that list, then copy the schedule with the new days. The source objects
 * stay untouched, which suits schedules shared through a pointer to const.
 */
#include "features/stores/domain/store_schedule.h"

namespace velmora {

// Arguments left out keep the old value: passing no start, "02:00" and true turns 09:00-23:00 into
// 09:00-02:00 ending the next day. The delivery provider is carried over, as it has no parameter.
StoreScheduleInterval StoreScheduleInterval::copyWith(std::optional<QString> startTime, std::optional<QString> endTime,
                                                      std::optional<bool> endsNextDay) const
{
    StoreScheduleInterval next = *this;
    if (startTime)
        next.startTime = *startTime;
    if (endTime)
        next.endTime = *endTime;
    if (endsNextDay)
        next.endsNextDay = *endsNextDay;
    return next;
}

StoreScheduleDay StoreScheduleDay::copyWith(std::optional<bool> closed,
                                            std::optional<QList<StoreScheduleInterval>> newIntervals) const
{
    StoreScheduleDay next = *this;
    if (closed)
        next.isClosed = *closed;
    // Replaces the whole list instead of merging, so the caller passes the shifts to keep as well.
    // An empty list clears the day, while nullopt leaves it alone.
    if (newIntervals)
        next.intervals = std::move(*newIntervals);
    return next;
}

StoreSchedule StoreSchedule::copyWith(std::optional<QList<StoreScheduleDay>> newDays,
                                      std::optional<QList<StoreScheduleException>> newExceptions,
                                      std::optional<bool> active) const
{
    StoreSchedule next = *this;
    if (newDays)
        next.days = std::move(*newDays);
    if (newExceptions)
        next.exceptions = std::move(*newExceptions);
    if (active)
        next.isActive = *active;
    return next;
}

// Matches on the stored weekday, not the list position, so days may come in any order or be
// missing. The pointer refers into `days` and must not outlive that list.
const StoreScheduleDay *StoreSchedule::day(int weekday) const
{
    for (const StoreScheduleDay &d : days)
        if (d.weekday == weekday)
            return &d;
    return nullptr;
}

StoreScheduleInterval defaultDayInterval()
{
    // Values are matched to fields by position: start, end, endsNextDay, provider. Reordering the
    // struct's fields would break this.
    return {QStringLiteral("09:00"), QStringLiteral("23:00"), false, StoreScheduleInterval::kProviderStore};
}

StoreScheduleInterval defaultAddedInterval()
{
    return {QStringLiteral("09:00"), QStringLiteral("17:00"), false, StoreScheduleInterval::kProviderStore};
}

} // namespace velmora
