/*
 * Keeps one string under a fixed key; both methods return the store's own task instead of awaiting
 * it, and the store must outlive this object.
 */
#include "features/whats_new/data/secure_whats_new_storage.h"

#include "core/platform/secure_store.h"

namespace velmora {

SecureWhatsNewStorage::SecureWhatsNewStorage(SecureStore &store)
    : _store(store)
{
}

QCoro::Task<std::optional<QString>> SecureWhatsNewStorage::readLastSeenRelease()
{
    return _store.read(QString::fromLatin1(kKey));
}

QCoro::Task<void> SecureWhatsNewStorage::writeLastSeenRelease(QString releaseId)
{
    return _store.write(QString::fromLatin1(kKey), std::move(releaseId));
}

} // namespace velmora
