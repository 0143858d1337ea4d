/*
 * Keeps each JSON record as text under its key in the preference store. The preference calls are
 * synchronous, so a single get, put or remove has done its work before its task is returned, and a
 * refused write or removal becomes an exception in that task.
 */
#include "core/services/cache/cache_store.h"

#include "core/platform/preference_store.h"

#include <stdexcept>
#include <vector>

namespace velmora {

CacheStore::CacheStore(PreferenceStore &preferences)
    : _preferences(preferences)
{
}

QCoro::Task<std::optional<Json>> CacheStore::get(QString key)
{
    const std::optional<QString> text = _preferences.getString(key);
    if (!text)
        co_return std::nullopt;
    std::optional<Json> parsed = parseJson(text->toUtf8());
    // Only an absent key counts as a miss; broken text, or valid JSON such as [1], throws.
    if (!parsed || !parsed->is_object())
        throw std::runtime_error("cache record is not a JSON object: " + key.toStdString());
    co_return parsed;
}

QCoro::Task<void> CacheStore::put(QString key, Json value)
{
    if (!_preferences.setString(key, QString::fromUtf8(dumpJson(value))))
        throw std::runtime_error("cache record could not be written: " + key.toStdString());
    co_return;
}

QCoro::Task<void> CacheStore::remove(QString key)
{
    if (!_preferences.remove(key))
        throw std::runtime_error("cache record could not be removed: " + key.toStdString());
    co_return;
}

QCoro::Task<void> CacheStore::clear(QStringList keys)
{
    std::vector<QCoro::Task<void>> removals;
    removals.reserve(std::size_t(keys.size()));
    // Each removal already runs in this call, and a failure stays in its task until awaited below.
    for (const QString &key : keys)
        removals.push_back(remove(key));
    // Every removal runs to its end before a failure is passed on.
    std::exception_ptr firstFailure;
    for (auto &removal : removals) {
        try {
            co_await std::move(removal);
        } catch (...) {
            // If the second and fourth removals fail, the caller gets the second's error.
            if (!firstFailure)
                firstFailure = std::current_exception();
        }
    }
    if (firstFailure)
        std::rethrow_exception(firstFailure);
}

} // namespace velmora
