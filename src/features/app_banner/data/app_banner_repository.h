#pragma once

#include "core/network/api_result.h"
#include "features/app_banner/domain/app_banner_campaign.h"

#include <QUrl>

#include <QCoro/QCoroTask>

#include <optional>

namespace velmora {

class ApiService;

// The banner endpoints of the owner API. Nothing here throws.
class AppBannerRepository {
public:
    // `apiRoot`: the platform's API host, against which image addresses without a scheme resolve.
    AppBannerRepository(ApiService &api, QUrl apiRoot);
    virtual ~AppBannerRepository() = default;

    // The active banner, or none when the platform runs no campaign.
    virtual QCoro::Task<ApiResult<std::optional<AppBannerCampaign>>> fetchActiveCampaign();
    // Tells the platform the banner was shown; completes when the request has ended, whatever its outcome.
    virtual QCoro::Task<void> markViewed(qint64 bannerId);

private:
    ApiService &_api;
    QUrl _apiRoot;
};

} // namespace velmora
