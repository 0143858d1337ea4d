/*
 * Loads, edits and saves a store's weekly opening hours and its closed days. Schedules from a load
 * or a save go through `completeWeek`, so the edits, which look a day up by its number, find all
 * seven. Edits build a new schedule through `_replace` and may leave the week invalid for a while,
 * as `validate` runs only in `save`. Closed days take another path: they are sent to the server at
 * once, and only the exceptions of the held schedule are then replaced.
 */
#include "features/stores/bloc/store_schedule_cubit.h"

#include "core/utils/digits.h"
#include "features/stores/domain/store_schedule_repository.h"
#include "features/stores/domain/store_schedule_texts.h"

#include <QPointer>

#include <map>

namespace velmora {

StoreScheduleCubit::StoreScheduleCubit(StoreScheduleRepository &repository, qint64 storeId, Clock clock, QObject *parent)
    : CloseAwareCubit<StoreScheduleState>(StoreScheduleState{}, parent)
    , _repository(repository)
    , _storeId(storeId)
    , _clock(std::move(clock))
{
}

// Returns exactly the weekdays 0 to 6, in order. If the server sends 1, 1, 5 and 9, the second 1
// wins, 9 is dropped, and 0, 2, 3, 4 and 6 are added as open days with one default interval.
StoreSchedule StoreScheduleCubit::completeWeek(StoreSchedule schedule)
{
    std::map<int, StoreScheduleDay> byWeekday;
    for (const StoreScheduleDay &day : schedule.days)
        byWeekday[day.weekday] = day;
    QList<StoreScheduleDay> week;
    for (int weekday = 0; weekday < 7; ++weekday) {
        auto it = byWeekday.find(weekday);
        if (it != byWeekday.end())
            week.append(it->second);
        else
            week.append(StoreScheduleDay{weekday, false, {defaultDayInterval()}});
    }
    schedule.days = std::move(week);
    return schedule;
}

// Returns the first problem found, going through the days in order, so the owner sees one message
// at a time.
std::optional<QString> StoreScheduleCubit::validate(const StoreSchedule &schedule)
{
    for (const StoreScheduleDay &day : schedule.days) {
        if (!day.isClosed && day.intervals.isEmpty())
            return schedule_texts::kOpenDayWithoutShift;
        // A closed day still carrying shifts from the server is checked too: the server
        // refuses them the same way.
        for (const StoreScheduleInterval &interval : day.intervals) {
            // Refused whether or not the interval ends the next day, so a full day cannot be
            // written as 00:00 to 00:00.
            if (interval.startTime == interval.endTime)
                return schedule_texts::kEqualTimes;
            // The times are compared as texts, which gives clock order only while both are
            // zero-padded, as in "09:00". 22:00 to 02:00 is refused unless it is marked as ending
            // the next day.
            if (!interval.endsNextDay && interval.endTime < interval.startTime)
                return schedule_texts::kNightShiftNeedsNextDay;
        }
    }
    return std::nullopt;
}

QCoro::Task<void> StoreScheduleCubit::load()
{
    // Turns null if the cubit is destroyed during the request; the members may not be touched
    // after the await until it is checked.
    QPointer<StoreScheduleCubit> self(this);
    emit(state().copyWith(StoreScheduleStatus::loading, nullptr, std::nullopt, std::nullopt, true));
    const ApiResult<StoreSchedule> result = co_await _repository.getSchedule(_storeId);
    if (!self)
        co_return;
    if (result.isSuccess && result.data) {
        emit(state().copyWith(StoreScheduleStatus::ready, std::make_shared<const StoreSchedule>(completeWeek(*result.data)),
                              std::nullopt, false, true));
        co_return;
    }
    emit(state().copyWith(StoreScheduleStatus::failure, nullptr, messageOr(result.message, schedule_texts::kLoadFailed)));
}

// Marks the schedule as changed without comparing it with the saved one, so undoing an edit by
// hand leaves the mark set.
void StoreScheduleCubit::_replace(StoreSchedule next)
{
    emit(state().copyWith(std::nullopt, std::make_shared<const StoreSchedule>(std::move(next)), std::nullopt, true, true));
}

// Runs `change` on a copy of the days, as the schedule in the state is shared and const. `change`
// returns false to call the edit off, and then no state is emitted; the same holds when no
// schedule is loaded or the weekday is not in it.
template <typename Change>
void StoreScheduleCubit::_editDay(int weekday, Change change)
{
    if (!state().schedule)
        return;
    QList<StoreScheduleDay> days = state().schedule->days;
    bool found = false;
    for (StoreScheduleDay &day : days) {
        if (day.weekday != weekday)
            continue;
        if (!change(day))
            return; // nothing to change: no new state
        found = true;
    }
    if (!found)
        return;
    _replace(state().schedule->copyWith(std::move(days)));
}

void StoreScheduleCubit::setActive(bool active)
{
    if (!state().schedule)
        return;
    _replace(state().schedule->copyWith(std::nullopt, std::nullopt, active));
}

void StoreScheduleCubit::setDayClosed(int weekday, bool closed)
{
    _editDay(weekday, [closed](StoreScheduleDay &day) {
        if (closed) {
            // Closing a day drops its intervals, so opening it again starts from the default one
            // and not from the former hours.
            day = day.copyWith(true, QList<StoreScheduleInterval>{});
        } else {
            QList<StoreScheduleInterval> intervals = day.intervals;
            // An open day without an interval would be refused by `validate`. Intervals already
            // there are kept, such as those of a closed day that the server sent with shifts.
            if (intervals.isEmpty())
                intervals.append(defaultDayInterval());
            day = day.copyWith(false, std::move(intervals));
        }
        return true;
    });
}

void StoreScheduleCubit::addInterval(int weekday)
{
    // Read up front because the lambda sees only the day. The 0 is a mere filler: without a
    // schedule `_editDay` returns before it is used. With a limit of 3, a day that has three
    // intervals stays as it is.
    const int limit = state().schedule ? state().schedule->maxIntervalsPerDay : 0;
    _editDay(weekday, [limit](StoreScheduleDay &day) {
        if (day.intervals.size() >= limit)
            return false;
        QList<StoreScheduleInterval> intervals = day.intervals;
        intervals.append(defaultAddedInterval());
        day = day.copyWith(std::nullopt, std::move(intervals));
        return true;
    });
}

// Removing the last interval does not close the day. It stays open and empty, and `save` refuses
// it until an interval is added or the day is closed.
void StoreScheduleCubit::removeInterval(int weekday, int index)
{
    _editDay(weekday, [index](StoreScheduleDay &day) {
        if (index < 0 || index >= day.intervals.size())
            return false;
        QList<StoreScheduleInterval> intervals = day.intervals;
        intervals.removeAt(index);
        day = day.copyWith(std::nullopt, std::move(intervals));
        return true;
    });
}

void StoreScheduleCubit::updateInterval(int weekday, int index, std::optional<QString> startTime,
                                        std::optional<QString> endTime)
{
    // Capturing the arguments by reference is fine because `_editDay` runs the lambda before it
    // returns; it must not be kept for later.
    _editDay(weekday, [index, &startTime, &endTime](StoreScheduleDay &day) {
        if (index < 0 || index >= day.intervals.size())
            return false;
        QList<StoreScheduleInterval> intervals = day.intervals;
        const StoreScheduleInterval &old = intervals[index];
        // An omitted time keeps its old value. Digits are made Latin before the comparison below,
        // since texts with mixed digit sets would not sort by time.
        const QString start = startTime ? toLatinDigits(*startTime) : old.startTime;
        const QString end = endTime ? toLatinDigits(*endTime) : old.endTime;
        // The next-day mark follows from the times on every update: 22:00 to 02:00 sets it, and
        // moving the end to 23:00 takes it away. Equal times leave it unset and are refused at
        // save.
        intervals[index] = old.copyWith(start, end, end < start);
        day = day.copyWith(std::nullopt, std::move(intervals));
        return true;
    });
}

QCoro::Task<EmptyResult> StoreScheduleCubit::save()
{
    // Holds the schedule being sent, so edits made during the request, which put a new object into
    // the state, cannot alter it.
    const StoreScheduleRef held = state().schedule;
    if (!held)
        co_return EmptyResult::failure(schedule_texts::kNotReady);
    // A refusal here goes only to the caller: no state is emitted and no request is made.
    if (const auto problem = validate(*held))
        co_return EmptyResult::failure(*problem);

    QPointer<StoreScheduleCubit> self(this);
    emit(state().copyWith(StoreScheduleStatus::saving, nullptr, std::nullopt, std::nullopt, true));
    const ApiResult<StoreSchedule> result = co_await _repository.updateSchedule(_storeId, *held);
    if (result.isSuccess && result.data) {
        // The answer replaces the week and is completed again, as it may leave days out just like
        // a loaded one. The caller hears of the success even if the cubit is gone.
        if (self)
            emit(state().copyWith(StoreScheduleStatus::ready,
                                  std::make_shared<const StoreSchedule>(completeWeek(*result.data)), std::nullopt, false,
                                  true));
        co_return EmptyResult::success(NoData{});
    }
    const QString message = messageOr(result.message, schedule_texts::kSaveFailed);
    // Goes back to ready, not to failure as a failed load does, with the message in the state as
    // well as in the result.
    if (self)
        emit(state().copyWith(StoreScheduleStatus::ready, nullptr, message));
    co_return EmptyResult::failure(message);
}

QCoro::Task<EmptyResult> StoreScheduleCubit::addClosedException(QDate date, std::optional<QString> reason)
{
    // The owner's day, whatever zone the clock's instant is given in.
    const QDate today = _clock().toLocalTime().date();
    // Today itself is allowed: on the 10th, the 9th is refused and the 10th passes.
    if (!date.isValid() || date < today)
        co_return EmptyResult::failure(schedule_texts::kPastException);

    QPointer<StoreScheduleCubit> self(this);
    emit(state().copyWith(StoreScheduleStatus::saving, nullptr, std::nullopt, std::nullopt, true));
    const ApiResult<StoreSchedule> result = co_await _repository.addClosedScheduleException(_storeId, date, reason);
    if (result.isSuccess && result.data) {
        if (self) {
            // Only the closed days come from the answer: unsaved edits of the week stay.
            StoreScheduleRef held = state().schedule;
            // With no schedule held there are no edits to protect, so the whole answer is taken,
            // completed to seven days.
            StoreScheduleRef next = held ? std::make_shared<const StoreSchedule>(held->copyWith(std::nullopt, result.data->exceptions))
                                         : std::make_shared<const StoreSchedule>(completeWeek(*result.data));
            // The flag for unsaved changes is left out on purpose: week edits that were pending
            // before are still pending.
            emit(state().copyWith(StoreScheduleStatus::ready, std::move(next), std::nullopt, std::nullopt, true));
        }
        co_return EmptyResult::success(NoData{});
    }
    const QString message = messageOr(result.message, schedule_texts::kAddExceptionResultFailed);
    if (self)
        emit(state().copyWith(StoreScheduleStatus::ready, nullptr, message));
    co_return EmptyResult::failure(message);
}

// The answer carries no schedule, so after a success the exception is taken out of the held one
// here.
QCoro::Task<EmptyResult> StoreScheduleCubit::deleteException(QDateTime date)
{
    QPointer<StoreScheduleCubit> self(this);
    emit(state().copyWith(StoreScheduleStatus::saving, nullptr, std::nullopt, std::nullopt, true));
    const EmptyResult result = co_await _repository.deleteScheduleException(_storeId, date);
    if (result.isSuccess) {
        if (self) {
            StoreScheduleRef held = state().schedule;
            StoreScheduleRef next;
            if (held) {
                QList<StoreScheduleException> kept;
                // Matches by calendar day and ignores the time, so every exception on that day
                // goes: deleting the 10th at 00:00 also removes one held for the 10th at 12:00.
                // Each date is read in its own time zone, without conversion.
                for (const StoreScheduleException &e : held->exceptions)
                    if (e.date.date() != date.date())
                        kept.append(e);
                next = std::make_shared<const StoreSchedule>(held->copyWith(std::nullopt, std::move(kept)));
            }
            // `next` is still null when no schedule was held; then only the status and the error
            // change.
            emit(state().copyWith(StoreScheduleStatus::ready, std::move(next), std::nullopt, std::nullopt, true));
        }
        co_return EmptyResult::success(NoData{});
    }
    const QString message = messageOr(result.message, schedule_texts::kDeleteExceptionResultFailed);
    if (self)
        emit(state().copyWith(StoreScheduleStatus::ready, nullptr, message));
    co_return EmptyResult::failure(message);
}

// Takes back the mark that `_replace` sets and passes no schedule, so no earlier week is put back
// here; `load` fetches the server's one.
void StoreScheduleCubit::discardUnsavedChanges()
{
    emit(state().copyWith(std::nullopt, nullptr, std::nullopt, false));
}

} // namespace velmora
