#pragma once

#include "core/services/cache/cache_codec.h"
#include "core/services/cache/cache_key.h"
#include "core/services/cache/cache_store.h"
#include "core/utils/clock.h"

#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>
#include <stdexcept>

namespace velmora {

// Typed cache entries with an expiry, and the categories version check. A category list
// fetched before the server's categories version moved must never land in the cache: its
// writer passes the generation it read before fetching, and the write is refused (or undone)
// when a newer version was accepted in between.
class CacheManager final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CacheManager)
public:
    static constexpr const char kCategoriesVersionKey[] = "owner_categories_version";

    explicit CacheManager(CacheStore &store, Clock clock = systemClock(), int categoriesGeneration = 0);

    // Read before fetching a category list; pass it back as expectedCategoriesGeneration.
    [[nodiscard]] int categoriesGeneration() const { return _categoriesGeneration; }

    // The decoded value, none when missing or expired (an entry expiring this very
    // millisecond is still valid). Throws when the entry cannot be read or decoded.
    template <typename T>
    QCoro::Task<std::optional<T>> get(CacheCodec<T> codec, CacheKey key);

    template <typename T>
    QCoro::Task<void> set(CacheCodec<T> codec, CacheKey key, std::chrono::seconds timeToLive, T value,
                          std::optional<int> expectedCategoriesGeneration = std::nullopt);

    QCoro::Task<void> remove(CacheKey key);
    // All five entries; the categories version and the generation stay.
    QCoro::Task<void> clear();

    // True when `version` is newer than the stored one: the generation moves on, both
    // category lists are dropped and the version is stored. A version that goes down is ignored.
    QCoro::Task<bool> synchronizeCategoriesVersion(qint64 version);

private:
    // Throws on a record that is not {"value": ..., "expireAt": <integer>?}.
    [[nodiscard]] static std::optional<Json> _validValue(const Json &record, qint64 nowMs);

    CacheStore &_store;
    Clock _clock;
    int _categoriesGeneration;
};

template <typename T>
QCoro::Task<std::optional<T>> CacheManager::get(CacheCodec<T> codec, CacheKey key)
{
    const qint64 nowMs = _clock().toMSecsSinceEpoch();
    const std::optional<Json> record = co_await _store.get(cacheKeyName(key));
    if (!record)
        co_return std::nullopt;
    const std::optional<Json> value = _validValue(*record, nowMs);
    if (!value)
        co_return std::nullopt;
    co_return std::optional<T>(codec.decode(*value));
}

template <typename T>
QCoro::Task<void> CacheManager::set(CacheCodec<T> codec, CacheKey key, std::chrono::seconds timeToLive, T value,
                                    std::optional<int> expectedCategoriesGeneration)
{
    if (expectedCategoriesGeneration && *expectedCategoriesGeneration != _categoriesGeneration)
        co_return;
    const qint64 expireAt =
        _clock().toMSecsSinceEpoch() + std::chrono::duration_cast<std::chrono::milliseconds>(timeToLive).count();
    Json record = Json::object();
    record["value"] = codec.encode(value);
    record["expireAt"] = expireAt;
    const QString name = cacheKeyName(key);
    CacheStore &store = _store;
    const QPointer<CacheManager> self(this);
    co_await store.put(name, std::move(record));
    if (expectedCategoriesGeneration && (!self || *expectedCategoriesGeneration != self->_categoriesGeneration))
        co_await store.remove(name);
}

} // namespace velmora
