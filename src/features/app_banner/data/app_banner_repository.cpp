/*
 * Fetches the active banner campaign and reports a banner as viewed, both as coroutines over the
 * API service. An answer goes through readAnswer, which sorts it into a refusal, no campaign or a
 * parsed banner, and throws when its shape is wrong. fetchActiveCampaign turns those exceptions
 * into failure results, so callers have only the result to check.
 */
#include "features/app_banner/data/app_banner_repository.h"

#include "core/network/api_service.h"
#include "features/app_banner/domain/app_banner_texts.h"

#include <QDebug>

namespace velmora {

namespace {

using BannerResult = ApiResult<std::optional<AppBannerCampaign>>;

BannerResult readAnswer(const HttpResponse &response, const QUrl &apiRoot)
{
    const Json &body = response.body;
    if (!body.is_object())
        throw std::invalid_argument("banner answer is not an object");
    const Json *status = member(body, "status");
    // The number 1 only: "1" as a text is a failure.
    if (!status || !status->is_number() || status->get<double>() != 1.0) {
        // The platform's own message is preferred for the failure; one that is not a text is shown
        // as its JSON text, and a missing, null or empty one gives way to the default.
        const Json *message = member(body, "message");
        QString text;
        if (message && !message->is_null())
            text = message->is_string() ? toQString(message->get<std::string>()) : jsonText(*message);
        return BannerResult::failure(text.isEmpty() ? app_banner_texts::kFetchFailed : text, response.statusCode);
    }
    const Json *banner = member(body, "result");
    // No result under a good status is a success without a banner, not an error.
    if (!banner || banner->is_null())
        return BannerResult::success(std::nullopt);
    if (!banner->is_object())
        throw std::invalid_argument("banner \"result\" is not an object");
    // fromJson throws on unusable fields, which ends in the parse failure of fetchActiveCampaign.
    return BannerResult::success(AppBannerCampaign::fromJson(*banner, apiRoot));
}

} // namespace

AppBannerRepository::AppBannerRepository(ApiService &api, QUrl apiRoot)
    : _api(api)
    , _apiRoot(std::move(apiRoot))
{
}

QCoro::Task<BannerResult> AppBannerRepository::fetchActiveCampaign()
{
    try {
        const HttpResponse response = co_await _api.get(QStringLiteral("v4/app-banner-campaigns/active"));
        co_return readAnswer(response, _apiRoot);
    } catch (const TransportFailure &failure) {
        // Caught ahead of the general handlers so that a failed request keeps its own kind of
        // failure and is not reported as an unreadable answer.
        co_return BannerResult::failureFromTransport(failure);
    } catch (const std::exception &e) {
        qWarning().noquote() << "banner: unreadable answer:" << e.what();
    } catch (...) {
        qWarning().noquote() << "banner: unreadable answer";
    }
    // Reached only after one of the two logging handlers above.
    co_return BannerResult::failure(app_banner_texts::kParseFailed);
}

QCoro::Task<void> AppBannerRepository::markViewed(qint64 bannerId)
{
    try {
        co_await _api.post(QStringLiteral("v4/app-banner-campaigns/%1/viewed").arg(bannerId));
    } catch (...) {
        // The report is a courtesy to the platform: its failure changes nothing here.
    }
}

} // namespace velmora
