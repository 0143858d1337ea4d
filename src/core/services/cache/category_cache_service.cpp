/*
 * Runs version checks of the cached categories one after another and announces a refresh when the
 * cache has moved on. Each call puts a fresh completion at the end of a chain and starts a step
 * that waits for the one before it. The step takes the given version or reads one from the
 * bootstrap answer, hands it to the cache manager, and emits the refresh event if that reports an
 * advance. Steps hold the service through a QPointer, since it may be destroyed while they are
 * suspended.
 */
#include "core/services/cache/category_cache_service.h"

#include "core/async/fire_and_forget.h"
#include "core/network/api_service.h"
#include "core/services/cache/cache_manager.h"
#include "core/services/logging/redaction.h"
#include "core/utils/error_info.h"

#include <QDebug>

#include <stdexcept>

namespace velmora {
namespace {

// The categories version the bootstrap body carries under data.cache.categories_version,
// read from its text form; anything missing or not an integer counts as 1.
qint64 categoriesVersionOf(const Json &body)
{
    const Json *data = member(body, "data");
    if (!data || data->is_null())
        return 1;
    // A missing or null level falls back to 1, but a level of the wrong type throws, which ends
    // the step with a warning before the cache manager is called.
    if (!data->is_object())
        throw std::runtime_error("bootstrap \"data\" is not an object");
    const Json *cache = member(*data, "cache");
    if (!cache || cache->is_null())
        return 1;
    if (!cache->is_object())
        throw std::runtime_error("bootstrap \"cache\" is not an object");
    const Json *version = member(*cache, "categories_version");
    if (!version || version->is_null())
        return 1;
    bool ok = false;
    const qint64 parsed = jsonText(*version).trimmed().toLongLong(&ok);
    return ok ? parsed : 1;
}

// Finishes a step's completion when the step's frame goes away, however it ends.
class StepEnd {
public:
    StepEnd(std::shared_ptr<Completion> done, std::function<void()> before)
        : _done(std::move(done))
        , _before(std::move(before))
    {
    }
    // A copy would lower the pending count and finish the completion a second time.
    StepEnd(const StepEnd &) = delete;
    StepEnd &operator=(const StepEnd &) = delete;
    ~StepEnd()
    {
        // The count drops first, so that whoever the completion wakes already sees pendingSteps()
        // without this step.
        _before();
        _done->finish();
    }

private:
    std::shared_ptr<Completion> _done;
    std::function<void()> _before;
};

} // namespace

CategoryCacheService::CategoryCacheService(ApiService &api, CacheManager &cache, EmitEvent emitEvent)
    : _api(api)
    , _cache(cache)
    , _emitEvent(std::move(emitEvent))
    , _tail(std::make_shared<Completion>())
{
    // The first step has no predecessor; an unfinished tail would keep it waiting forever.
    _tail->finish();
}

QCoro::Task<void> CategoryCacheService::synchronize(std::optional<qint64> version)
{
    auto previous = _tail;
    auto done = std::make_shared<Completion>();
    _tail = done;
    // Counted before the start, because a QCoro task runs at once up to its first suspension and
    // may even end inside the call.
    ++_pending;
    fireAndForget(_runStep(QPointer<CategoryCacheService>(this), previous, done, version),
                  QStringLiteral("categories.sync"));
    return Completion::wait(done);
}

QCoro::Task<void> CategoryCacheService::_runStep(QPointer<CategoryCacheService> self,
                                                 std::shared_ptr<Completion> previous,
                                                 std::shared_ptr<Completion> done, std::optional<qint64> version)
{
    // The chain must move on whatever happens below, or every later step would hang.
    const StepEnd end(done, [self] {
        if (self)
            --self->_pending;
    });

    try {
        co_await Completion::wait(previous);
    } catch (...) {
        // Earlier steps never fail; should one ever, this step still runs.
    }
    if (!self)
        co_return;
    try {
        co_await self->_step(version);
    } catch (...) {
        qWarning().noquote() << "categories sync failed:"
                             << redactSensitive(describeException(std::current_exception()).text);
    }
}

QCoro::Task<std::optional<qint64>> CategoryCacheService::_bootstrapVersion()
{
    QueryParams query;
    query.emplace_back(QStringLiteral("platform"), QStringLiteral("windows"));
    const HttpResponse response = co_await _api.get(QStringLiteral("v4/bootstrap"), std::move(query));
    const Json &body = response.body;
    if (!body.is_object())
        throw std::runtime_error("bootstrap answer is not a JSON object");
    // An absent status passes; the text "1" does not, since it is not a number.
    if (const Json *status = member(body, "status"); status && !(status->is_number() && *status == 1))
        co_return std::nullopt;
    co_return categoriesVersionOf(body);
}

QCoro::Task<void> CategoryCacheService::_step(std::optional<qint64> version)
{
    const QPointer<CategoryCacheService> self(this);
    if (!version) {
        version = co_await _bootstrapVersion();
        // The service may have gone during the await, so self is checked before _cache is touched.
        if (!self || !version)
            co_return;
    }
    // Zero and negative versions end the step without reaching the cache manager.
    if (*version <= 0)
        co_return;
    const bool advanced = co_await _cache.synchronizeCategoriesVersion(*version);
    if (advanced && self && self->_emitEvent)
        self->_emitEvent(RealtimeUIEvent{RealtimeUIEventType::refreshCategories, std::nullopt});
}

} // namespace velmora
