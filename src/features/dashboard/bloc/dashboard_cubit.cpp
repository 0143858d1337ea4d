/*
 * Loads the dashboard through the repository and publishes the steps as states: loading, then
 * success with the figures or failure with a message. Figures from an earlier success stay in the
 * state through loading and failure.
 */
#include "features/dashboard/bloc/dashboard_cubit.h"

#include "features/dashboard/domain/texts.h"

#include <QPointer>

namespace velmora {

DashboardCubit::DashboardCubit(DashboardRepository &repository, QObject *parent)
    : CloseAwareCubit<DashboardState>(DashboardState{}, parent)
    , _repository(repository)
{
}

QCoro::Task<void> DashboardCubit::fetchDashboard(bool forceRefresh)
{
    if (isClosed())
        co_return;
    if (state().status == StateStatus::loading && !forceRefresh)
        co_return;
    emit(state().copyWith(StateStatus::loading, std::nullopt, std::nullopt, true));
    // The holder can be destroyed or closed during the await, so this guard is tested before a
    // member is touched again.
    const QPointer<DashboardCubit> self(this);
    const ApiResult<DashboardEntity> result = co_await _repository.fetchDashboard();
    if (!self || isClosed())
        co_return;
    if (result.isSuccess && result.data) {
        emit(state().copyWith(StateStatus::success, *result.data, std::nullopt, true));
        co_return;
    }
    emit(state().copyWith(StateStatus::failure, std::nullopt, result.message.value_or(dashboard_texts::kLoadFailed)));
}

} // namespace velmora
