/*
 * Names the cache entries, checks stored records for expiry and drops the category lists when a
 * newer categories version arrives. Records travel through the CacheStore as JSON objects; the
 * version has a record of its own, without an expiry. The generation counter lives in memory and
 * ties this to the typed writes, which compare it before and after storing.
 */
#include "core/services/cache/cache_manager.h"

#include <QDebug>

namespace velmora {

QString cacheKeyName(CacheKey key)
{
    // These names are the keys of stored data: changing one leaves the existing entry behind,
    // unread.
    switch (key) {
    case CacheKey::categories:
        return QStringLiteral("categories");
    case CacheKey::units:
        return QStringLiteral("units");
    case CacheKey::products:
        return QStringLiteral("products");
    case CacheKey::profile:
        return QStringLiteral("profile");
    case CacheKey::productCategories:
        return QStringLiteral("productCategories");
    }
    throw std::invalid_argument("unknown cache key");
}

CacheManager::CacheManager(CacheStore &store, Clock clock, int categoriesGeneration)
    : _store(store)
    , _clock(std::move(clock))
    , _categoriesGeneration(categoriesGeneration)
{
}

std::optional<Json> CacheManager::_validValue(const Json &record, qint64 nowMs)
{
    // A record without "expireAt" does not expire. With "expireAt" 1000 it is valid at 1000 and
    // expired at 1001.
    if (const auto expireAt = record.find("expireAt"); expireAt != record.end()) {
        if (!expireAt->is_number_integer())
            throw std::runtime_error("cache record has an unreadable \"expireAt\"");
        if (expireAt->get<qint64>() < nowMs)
            return std::nullopt;
    }
    const auto value = record.find("value");
    // A missing "value" gives JSON null, not an empty optional, so the codec decides whether it is
    // acceptable instead of the entry counting as absent.
    return value == record.end() ? Json() : *value;
}

QCoro::Task<void> CacheManager::remove(CacheKey key)
{
    const QString name = cacheKeyName(key);
    co_await _store.remove(name);
    qInfo().noquote() << "cache entry removed:" << name;
}

QCoro::Task<void> CacheManager::clear()
{
    QStringList names;
    // An entry left out of kAllCacheKeys would survive a clear.
    for (const CacheKey key : kAllCacheKeys)
        names << cacheKeyName(key);
    co_await _store.clear(names);
}

QCoro::Task<bool> CacheManager::synchronizeCategoriesVersion(qint64 version)
{
    const QString versionKey = QString::fromLatin1(kCategoriesVersionKey);
    const QPointer<CacheManager> self(this);
    const std::optional<Json> stored = co_await _store.get(versionKey);
    // The manager may have been destroyed during the wait; its members must not be touched after
    // that.
    if (!self)
        co_return false;
    std::optional<qint64> storedVersion;
    if (stored) {
        const auto value = stored->find("value");
        if (value != stored->end() && !value->is_null()) {
            if (!value->is_number_integer())
                throw std::runtime_error("stored categories version is not an integer");
            storedVersion = value->get<qint64>();
        }
    }
    // With 7 stored, 6 and 7 change nothing and 8 goes on; with nothing stored, any version is
    // accepted.
    if (storedVersion && *storedVersion >= version)
        co_return false;

    // Raised before anything is awaited, so a list fetched under the old version that is
    // written from now on is refused or undone.
    ++_categoriesGeneration;
    CacheStore &store = _store;
    co_await remove(CacheKey::categories);
    if (!self)
        co_return false;
    co_await remove(CacheKey::productCategories);
    if (!self)
        co_return false;
    Json record = Json::object();
    record["value"] = version;
    // Stored last: if a removal throws, the old version remains, and the next call with the same
    // version drops the lists again.
    co_await store.put(versionKey, std::move(record));
    co_return true;
}

} // namespace velmora
