#pragma once

#include "core/bloc/close_aware_cubit.h"
#include "features/dashboard/bloc/dashboard_state.h"
#include "features/dashboard/domain/dashboard_repository.h"

#include <QCoro/QCoroTask>

namespace velmora {

// The dashboard page's holder: one unforced load at a time; a forced one always asks, and
// the later answer decides.
class DashboardCubit final : public CloseAwareCubit<DashboardState> {
    Q_OBJECT
public:
    explicit DashboardCubit(DashboardRepository &repository, QObject *parent = nullptr);

    QCoro::Task<void> fetchDashboard(bool forceRefresh = false);

private:
    DashboardRepository &_repository;
};

} // namespace velmora
