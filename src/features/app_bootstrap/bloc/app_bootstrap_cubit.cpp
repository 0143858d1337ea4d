/*
 * Loads the bootstrap data through the repository and publishes progress, data and errors as
 * states. load() turns away a second call while one is running and hands the work to a static
 * coroutine, which holds the cubit by QPointer because it may be destroyed during the request.
 */
#include "features/app_bootstrap/bloc/app_bootstrap_cubit.h"

#include "core/utils/error_info.h"
#include "features/app_bootstrap/data/texts.h"
#include "features/app_bootstrap/domain/app_bootstrap_repository.h"

namespace velmora {

AppBootstrapCubit::AppBootstrapCubit(AppBootstrapRepository &repository, QObject *parent)
    : CloseAwareCubit<AppBootstrapState>(AppBootstrapState{}, parent)
    , _repository(repository)
{
}

QCoro::Task<void> AppBootstrapCubit::load()
{
    // A call during a running load gets a task that is already finished. The check works because
    // the coroutine emits its loading state before it first waits.
    if (state().isLoading)
        return []() -> QCoro::Task<void> { co_return; }();
    return _load(QPointer<AppBootstrapCubit>(this));
}

QCoro::Task<void> AppBootstrapCubit::_load(QPointer<AppBootstrapCubit> self)
{
    // Clears the old error but keeps earlier data in the state during a reload.
    self->emit(self->state().copyWith(true, std::nullopt, std::nullopt, true));
    AppBootstrapRepository &repository = self->_repository;
    try {
        const ApiResult<AppBootstrapEntity> result = co_await repository.getBootstrap(platform());
        if (!self)
            co_return;
        if (!result.isSuccess || !result.data) {
            self->emit(self->state().copyWith(false, std::nullopt,
                                              result.message.value_or(bootstrap_texts::loadFailed)));
            co_return;
        }
        // Leaving out the error argument also removes an earlier error.
        self->emit(self->state().copyWith(false, *result.data));
    } catch (...) {
        const QString text = describeException(std::current_exception()).text;
        if (self)
            self->emit(self->state().copyWith(false, std::nullopt, text));
    }
}

} // namespace velmora
