#pragma once

#include "core/json/json.h"
#include "features/stores/domain/store.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace velmora {

// The owner's stores and the app-wide active store. States have no value equality:
// every emit is a new state that listeners hear, even when it looks like the last one,
// so a one-shot `error` is never swallowed.
struct ActiveStoreState {
    QList<Store> stores;           // in the server's order
    std::optional<Store> active;
    bool initialized = false;      // a list load has ended at least once
    bool loading = false;          // a list load or a settings save runs
    std::optional<QString> error;  // one-shot: never carried into a copy
    bool switchRefused = false;    // one-shot: this state ends a switch the server refused
    bool isSwitchLoading = false;
    bool isUpdatingStoreStatus = false;

    struct Changes {
        std::optional<QList<Store>> stores;
        std::optional<Store> active;
        bool clearActive = false; // wins over `active`
        std::optional<bool> initialized;
        std::optional<bool> loading;
        std::optional<QString> error;
        bool switchRefused = false;
        std::optional<bool> isSwitchLoading;
        std::optional<bool> isUpdatingStoreStatus;
    };
    // A copy with the given changes; the error of this state and whether it ends a refused
    // switch are dropped unless given again.
    [[nodiscard]] ActiveStoreState copyWith(Changes changes) const;
    [[nodiscard]] ActiveStoreState copyWith() const { return copyWith(Changes{}); }

    // The first listed store with the id, given as a number (truncated) or as a text
    // holding an integer ("12"; not "12.0" or "x12"), as realtime events and
    // notification taps carry it. Anything else finds nothing.
    [[nodiscard]] std::optional<Store> findStoreById(const Json &id) const;
    [[nodiscard]] std::optional<Store> findStoreById(const QVariant &id) const;
    [[nodiscard]] std::optional<Store> findStoreById(qint64 id) const;

    friend bool operator==(const ActiveStoreState &, const ActiveStoreState &) { return false; }
};

} // namespace velmora
