#pragma once

#include "core/json/json.h"

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

namespace velmora {

class PreferenceStore;

// JSON records kept as text in the preference store. Asynchronous so that a slower
// backing store can take its place without changing the callers' ordering rules.
class CacheStore {
public:
    explicit CacheStore(PreferenceStore &preferences);
    virtual ~CacheStore() = default;

    // The object stored under the key, none when the key holds nothing. Throws when the
    // stored text is not a JSON object.
    virtual QCoro::Task<std::optional<Json>> get(QString key);
    // Throws when the preference store cannot keep it.
    virtual QCoro::Task<void> put(QString key, Json value);
    virtual QCoro::Task<void> remove(QString key);
    // Removes every key, each removal started at once; completes when all have.
    virtual QCoro::Task<void> clear(QStringList keys);

private:
    PreferenceStore &_preferences;
};

} // namespace velmora
