/*
 * Suspends on the finished signal only if finish() has not run yet, then rethrows any stored
 * error.
 */
#include "core/async/completion.h"

#include <QCoro/QCoroSignal>

namespace velmora {

QCoro::Task<void> Completion::wait(std::shared_ptr<Completion> completion)
{
    if (!completion->_done)
        co_await qCoro(completion.get(), &Completion::finished);
    if (completion->_error)
        std::rethrow_exception(completion->_error);
}

} // namespace velmora
