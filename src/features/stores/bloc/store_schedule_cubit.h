#pragma once

#include "core/bloc/close_aware_cubit.h"
#include "core/network/api_result.h"
#include "core/utils/clock.h"
#include "features/stores/bloc/store_schedule_state.h"

#include <QDate>

#include <QCoro/QCoroTask>

namespace velmora {

class StoreScheduleRepository;

// The schedule page's holder for one store. Edits stay local until `save`; closed days
// are sent one by one as they are added or deleted.
class StoreScheduleCubit final : public CloseAwareCubit<StoreScheduleState> {
    Q_OBJECT
public:
    StoreScheduleCubit(StoreScheduleRepository &repository, qint64 storeId, Clock clock = systemClock(),
                       QObject *parent = nullptr);

    [[nodiscard]] qint64 storeId() const { return _storeId; }

    QCoro::Task<void> load();
    void setActive(bool active);
    void setDayClosed(int weekday, bool closed);
    void addInterval(int weekday);
    void removeInterval(int weekday, int index);
    void updateInterval(int weekday, int index, std::optional<QString> startTime = std::nullopt,
                        std::optional<QString> endTime = std::nullopt);
    QCoro::Task<EmptyResult> save();
    QCoro::Task<EmptyResult> addClosedException(QDate date, std::optional<QString> reason);
    QCoro::Task<EmptyResult> deleteException(QDateTime date);
    void discardUnsavedChanges();

    // Seven days, weekday 0 to 6: the given ones (a later duplicate wins) and, for the
    // missing ones, an open day with one shift from 09:00 to 23:00.
    [[nodiscard]] static StoreSchedule completeWeek(StoreSchedule schedule);
    // The first reason the schedule cannot be saved, or none.
    [[nodiscard]] static std::optional<QString> validate(const StoreSchedule &schedule);

private:
    template <typename Change>
    void _editDay(int weekday, Change change);
    void _replace(StoreSchedule next);

    StoreScheduleRepository &_repository;
    qint64 _storeId;
    Clock _clock;
};

} // namespace velmora
