/*
 * Keeps a list of keys as one JSON text in the preference store. Adding and removing share one
 * path: under the store's lock the list is read afresh, edited, and written back only if the edit
 * reports a change.
 */
#include "core/data/seen_queue_storage.h"

#include "core/json/json.h"
#include "core/platform/preference_store.h"

#include <stdexcept>

namespace velmora {

SeenQueuePrefs::SeenQueuePrefs(PreferenceStore &preferences)
    : _preferences(preferences)
{
}

QStringList SeenQueuePrefs::read()
{
    const std::optional<QString> stored = _preferences.getString(QString::fromLatin1(kKey));
    if (!stored)
        return {};
    const std::optional<Json> list = parseJson(stored->toUtf8());
    if (!list || !list->is_array())
        throw std::runtime_error("seen queue: the stored value is not a list");
    QStringList keys;
    keys.reserve(qsizetype(list->size()));
    // One entry of another type rejects the whole list: ["a", 1] throws instead of yielding "a".
    for (const Json &entry : *list) {
        if (!entry.is_string())
            throw std::runtime_error("seen queue: the stored list holds a value that is not a text");
        keys.append(toQString(entry.get_ref<const std::string &>()));
    }
    return keys;
}

void SeenQueuePrefs::add(const QString &key)
{
    _change([&key](QStringList &keys) {
        if (keys.contains(key))
            return false;
        keys.append(key);
        return true;
    });
}

void SeenQueuePrefs::remove(const QString &key)
{
    _change([&key](QStringList &keys) {
        const qsizetype at = keys.indexOf(key);
        if (at < 0)
            return false;
        // Later duplicates stay: removing a from a, b, a leaves b, a.
        keys.removeAt(at);
        return true;
    });
}

void SeenQueuePrefs::_change(const std::function<bool(QStringList &)> &change)
{
    // Changed as stored: another copy of the program on the same data folder may have
    // queued or removed keys since this one last read the queue.
    const bool ran = _preferences.changeLocked([&] {
        // A malformed stored value throws here, before _write(), so an edit never replaces a list
        // it could not read.
        QStringList keys = read();
        if (change(keys))
            _write(keys);
    });
    if (!ran)
        throw std::runtime_error("seen queue: the preference store could not be read under its lock");
}

void SeenQueuePrefs::_write(const QStringList &keys)
{
    // Made an array explicitly so that an empty queue is stored as [], which read() accepts; a
    // default Json would be null, which it refuses.
    Json list = Json::array();
    for (const QString &key : keys)
        list.push_back(toStd(key));
    if (!_preferences.setString(QString::fromLatin1(kKey), QString::fromUtf8(dumpJson(list))))
        throw std::runtime_error("seen queue: the preference store did not take the write");
}

} // namespace velmora
