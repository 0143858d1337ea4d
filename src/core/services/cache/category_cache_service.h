#pragma once

#include "core/async/completion.h"
#include "core/services/realtime/realtime_ui_events.h"

#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class ApiService;
class CacheManager;

// Keeps the cached catalogue reference data in step with the server's categories version.
// Synchronisations are chained: each starts when the one before it has finished, in call
// order, so two version checks never interleave. A step never fails; its failure is a
// console warning and the next call tries again.
class CategoryCacheService final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CategoryCacheService)
public:
    using EmitEvent = std::function<void(const RealtimeUIEvent &)>;

    CategoryCacheService(ApiService &api, CacheManager &cache, EmitEvent emitEvent = &RealtimeUIEvents::emit);

    // Queues one step; the task completes when that step has finished. Without a version
    // the step asks the bootstrap data for it. Never throws.
    QCoro::Task<void> synchronize(std::optional<qint64> version = std::nullopt);

    // Steps queued or running.
    [[nodiscard]] int pendingSteps() const { return _pending; }

private:
    static QCoro::Task<void> _runStep(QPointer<CategoryCacheService> self, std::shared_ptr<Completion> previous,
                                      std::shared_ptr<Completion> done, std::optional<qint64> version);
    QCoro::Task<void> _step(std::optional<qint64> version);
    // The version the bootstrap data names; none when the answer refuses ("status" not 1).
    QCoro::Task<std::optional<qint64>> _bootstrapVersion();

    ApiService &_api;
    CacheManager &_cache;
    EmitEvent _emitEvent;
    std::shared_ptr<Completion> _tail;
    int _pending = 0;
};

} // namespace velmora
