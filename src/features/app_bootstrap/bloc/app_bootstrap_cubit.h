#pragma once

#include "core/bloc/close_aware_cubit.h"
#include "features/app_bootstrap/bloc/app_bootstrap_state.h"

#include <QPointer>

#include <QCoro/QCoroTask>

namespace velmora {

class AppBootstrapRepository;

// The bootstrap data of one splash page. A load while one runs does nothing.
class AppBootstrapCubit final : public CloseAwareCubit<AppBootstrapState> {
    Q_OBJECT
public:
    explicit AppBootstrapCubit(AppBootstrapRepository &repository, QObject *parent = nullptr);

    [[nodiscard]] static QString platform() { return QStringLiteral("windows"); }

    // Completes when this load (or the one already running) has been applied.
    QCoro::Task<void> load();

private:
    static QCoro::Task<void> _load(QPointer<AppBootstrapCubit> self);

    AppBootstrapRepository &_repository;
};

} // namespace velmora
