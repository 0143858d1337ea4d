#pragma once

#include "core/async/lifetime.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace velmora {

class PreferenceStore;

// The order keys ("online:1234") whose seen report failed, oldest first. Nothing sends
// them again: the history keeps showing those orders as seen, and a later successful
// report of the same order removes its entries. Entries that are a bare order id are
// tolerated. Survives restarts and sign-out; no size limit.
class SeenQueueStorage {
public:
    virtual ~SeenQueueStorage() = default;

    // The queued keys (the caller's own copy); empty when nothing is stored. Throws when
    // the stored value is not a list of texts.
    [[nodiscard]] virtual QStringList read() = 0;
    // Appends the key unless it is queued already (then nothing is written).
    virtual void add(const QString &key) = 0;
    // Removes the first entry equal to the key; writes only when one was removed.
    virtual void remove(const QString &key) = 0;

    // Expires when the queue goes, for a report that ends after it.
    [[nodiscard]] std::weak_ptr<const void> lifetime() const { return _lifetime.watch(); }

private:
    Lifetime _lifetime;
};

// The queue under the preference key "seen_queue_v1", as a JSON list of texts (so that
// an empty or one-element list reads back as exactly that). A failed write throws.
class SeenQueuePrefs final : public SeenQueueStorage {
public:
    static constexpr const char *kKey = "seen_queue_v1";

    explicit SeenQueuePrefs(PreferenceStore &preferences);

    [[nodiscard]] QStringList read() override;
    void add(const QString &key) override;
    void remove(const QString &key) override;

private:
    // Applies `change` to the queue as stored; it tells whether it changed anything.
    void _change(const std::function<bool(QStringList &)> &change);
    void _write(const QStringList &keys);

    PreferenceStore &_preferences;
};

} // namespace velmora
