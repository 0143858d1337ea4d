#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace velmora {

class SecureStore;

// The id of the last release whose notes were shown, in the encrypted store so that it
// survives restarts and sign-out. Failures of the store reach the caller.
class SecureWhatsNewStorage {
public:
    static constexpr const char *kKey = "whats_new_last_seen_release";

    explicit SecureWhatsNewStorage(SecureStore &store);

    QCoro::Task<std::optional<QString>> readLastSeenRelease();
    QCoro::Task<void> writeLastSeenRelease(QString releaseId);

private:
    SecureStore &_store;
};

} // namespace velmora
