/*
 * Tests the cheapest condition first, so the store is read only for a build the release lists.
 */
#include "features/whats_new/data/whats_new_service.h"

#include "features/whats_new/data/secure_whats_new_storage.h"

namespace velmora {

WhatsNewService::WhatsNewService(SecureWhatsNewStorage &storage, const WhatsNewRelease &release)
    : _storage(storage)
    , _release(release)
{
}

QCoro::Task<bool> WhatsNewService::claim(int buildNumber, bool force)
{
    // A forced claim neither reads nor writes the store.
    if (force)
        co_return true;
    if (!_release.builds.contains(buildNumber))
        co_return false;
    const std::optional<QString> seen = co_await _storage.readLastSeenRelease();
    // No stored id counts as not seen.
    if (seen && *seen == _release.id)
        co_return false;
    co_await _storage.writeLastSeenRelease(_release.id);
    co_return true;
}

} // namespace velmora
