#pragma once

#include "core/async/lifetime.h"
#include "features/app_banner/domain/app_banner_campaign.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace velmora {

class AppBannerRepository;

// Asks for the banner at most once per run of the program, whatever the outcome, so a
// sign-out and sign-in do not show it again.
class AppBannerService {
public:
    explicit AppBannerService(AppBannerRepository &repository);

    // The active banner the first time; none afterwards, while a fetch runs, or on failure.
    QCoro::Task<std::optional<AppBannerCampaign>> fetchOncePerSession();
    QCoro::Task<void> markViewed(qint64 bannerId);

    [[nodiscard]] bool hasFetched() const { return _fetched; }

private:
    AppBannerRepository &_repository;
    bool _fetched = false;
    bool _fetching = false;
    Lifetime _lifetime;
};

} // namespace velmora
