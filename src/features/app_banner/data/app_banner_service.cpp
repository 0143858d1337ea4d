/*
 * Lets one banner fetch through for the life of the service and passes viewed reports on to the
 * repository. The fetch flags are set before the request starts and a lifetime watch guards them
 * after it.
 */
#include "features/app_banner/data/app_banner_service.h"

#include "features/app_banner/data/app_banner_repository.h"

namespace velmora {

AppBannerService::AppBannerService(AppBannerRepository &repository)
    : _repository(repository)
{
}

QCoro::Task<std::optional<AppBannerCampaign>> AppBannerService::fetchOncePerSession()
{
    if (_fetched || _fetching)
        co_return std::nullopt;
    // Set before the first suspension, so a second call during the request gets none. Nothing
    // clears it, so a failed fetch is not retried.
    _fetched = true;
    _fetching = true;
    ApiResult<std::optional<AppBannerCampaign>> result;
    // The fetch may end after this service went, with the program's network.
    const std::weak_ptr<const void> alive = _lifetime.watch();
    try {
        result = co_await _repository.fetchActiveCampaign();
    } catch (...) {
        if (!alive.expired())
            _fetching = false;
        throw;
    }
    if (alive.expired())
        co_return std::nullopt;
    _fetching = false;
    // A successful result may still hold no campaign, so the inner optional is checked as well.
    if (!result.isSuccess || !result.data || !*result.data)
        co_return std::nullopt;
    std::optional<AppBannerCampaign> banner = *result.data;
    co_return banner;
}

QCoro::Task<void> AppBannerService::markViewed(qint64 bannerId)
{
    co_await _repository.markViewed(bannerId);
}

} // namespace velmora
