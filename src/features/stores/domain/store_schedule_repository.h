#pragma once

#include "core/network/api_result.h"
#include "features/stores/domain/store_schedule.h"

#include <QDate>
#include <QDateTime>

#include <QCoro/QCoroTask>

#include <optional>

namespace velmora {

// The weekly-schedule endpoints under "v4/stores/<id>/schedule". Nothing here throws.
class StoreScheduleRepository {
public:
    virtual ~StoreScheduleRepository() = default;

    virtual QCoro::Task<ApiResult<StoreSchedule>> getSchedule(qint64 storeId) = 0;
    // Sends the switch and the seven days; gives the schedule as the server now holds it.
    virtual QCoro::Task<ApiResult<StoreSchedule>> updateSchedule(qint64 storeId, StoreSchedule schedule) = 0;
    // Closes the store on one calendar day; gives the whole schedule back.
    virtual QCoro::Task<ApiResult<StoreSchedule>> addClosedScheduleException(qint64 storeId, QDate date,
                                                                             std::optional<QString> reason) = 0;
    // Removes the closed day of `date` (its own year, month and day).
    virtual QCoro::Task<EmptyResult> deleteScheduleException(qint64 storeId, QDateTime date) = 0;
};

} // namespace velmora
