/*
 * Loads and saves a store's schedule and adds or deletes its closed days through an ApiService.
 */
#pragma once

#include "features/stores/domain/store_schedule_repository.h"

namespace velmora {

class ApiService;

class StoreScheduleRepositoryImpl final : public StoreScheduleRepository {
public:
    explicit StoreScheduleRepositoryImpl(ApiService &api);

    QCoro::Task<ApiResult<StoreSchedule>> getSchedule(qint64 storeId) override;
    QCoro::Task<ApiResult<StoreSchedule>> updateSchedule(qint64 storeId, StoreSchedule schedule) override;
    QCoro::Task<ApiResult<StoreSchedule>> addClosedScheduleException(qint64 storeId, QDate date,
                                                                     std::optional<QString> reason) override;
    // Only the calendar day of the date is used; the time of day plays no part.
    QCoro::Task<EmptyResult> deleteScheduleException(qint64 storeId, QDateTime date) override;

private:
    // Borrowed, not owned: the service must outlive this object.
    ApiService &_api;
};

} // namespace velmora
