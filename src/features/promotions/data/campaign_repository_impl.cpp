/*
 * Turns each campaign operation into one HTTP request and its answer into a domain record. A
 * public method builds the path, starts a GET or POST on the shared ApiService and passes that
 * task, with the mapper reader that fits the answer, to request(). That coroutine awaits the
 * response and packs the outcome into an ApiResult, so a failure while waiting or reading comes
 * back as a failed result rather than an exception. No state is kept here between calls: page
 * numbers, cursors and ids come from the caller each time.
 */
#include "features/promotions/data/campaign_repository_impl.h"

#include "core/network/api_service.h"
#include "features/promotions/data/campaign_mapper.h"
#include "features/promotions/domain/campaign_texts.h"

namespace velmora {
namespace {

const QString kInvitations = QStringLiteral("v4/campaign-invitations");

QString invitationPath(qint64 id, const QString &suffix = {})
{
    // An empty suffix addresses the invitation itself: id 12 gives "v4/campaign-invitations/12",
    // and with "/viewed" it gives "v4/campaign-invitations/12/viewed". The suffix must bring its
    // own leading slash.
    return kInvitations + QLatin1Char('/') + QString::number(id) + suffix;
}

QString opportunityPath(qint64 campaignId, const char *suffix)
{
    // Takes a campaign id, not an invitation id; both are plain qint64, so the compiler will not
    // notice a mix-up. Campaign 7 with "/products" gives
    // "v4/campaign-invitations/opportunities/7/products".
    return kInvitations + QStringLiteral("/opportunities/") + QString::number(campaignId) + QLatin1String(suffix);
}

// The one routine of every call: the payload sits at the top level beside "status".
template <typename T, typename Parse>
QCoro::Task<ApiResult<T>> request(QCoro::Task<HttpResponse> call, Parse parse)
{
    try {
        // The task is taken by value and so lives in this coroutine's frame across the suspension;
        // it is move-only, hence the std::move.
        const HttpResponse response = co_await std::move(call);
        co_return ApiResult<T>::fromResponse(response, parse);
    } catch (const TransportFailure &failure) {
        co_return ApiResult<T>::failureFromTransport(failure);
    } catch (...) {
        // Whatever is not a transport failure and escapes to here, of any type, becomes the same
        // fixed text; the cause is dropped.
        co_return ApiResult<T>::failure(campaign_texts::repositoryFailure);
    }
}

QueryParams pageQuery(qint64 page)
{
    // The page goes out as given, with no clamping, so a value below 1 reaches the server
    // unchanged.
    return {{QStringLiteral("page"), QString::number(page)}};
}

} // namespace

CampaignRepositoryImpl::CampaignRepositoryImpl(ApiService &api)
    : _api(api)
{
}

QCoro::Task<ApiResult<CampaignPage>> CampaignRepositoryImpl::list(qint64 page)
{
    return request<CampaignPage>(_api.get(kInvitations, pageQuery(page)), &campaign_mapper::pageFromJson);
}

QCoro::Task<ApiResult<std::optional<CampaignAttention>>> CampaignRepositoryImpl::attention()
{
    return request<std::optional<CampaignAttention>>(_api.get(kInvitations + QStringLiteral("/attention")),
                                                     &campaign_mapper::attentionFromJson);
}

QCoro::Task<ApiResult<CampaignNotices>> CampaignRepositoryImpl::notices(qint64 afterId)
{
    // Only the cursor is sent; the caller has to carry it from one call to the next.
    QueryParams query{{QStringLiteral("after_id"), QString::number(afterId)}};
    return request<CampaignNotices>(_api.get(QStringLiteral("v4/campaign-notifications"), std::move(query)),
                                    &campaign_mapper::noticesFromJson);
}

QCoro::Task<ApiResult<CampaignDetail>> CampaignRepositoryImpl::detail(qint64 id)
{
    return request<CampaignDetail>(_api.get(invitationPath(id)), &campaign_mapper::detailFromJson);
}

QCoro::Task<ApiResult<CampaignDetail>> CampaignRepositoryImpl::viewed(qint64 id)
{
    // Posted without a body. The answer is read as a full CampaignDetail, just as for detail(), so
    // the caller gets the whole invitation from this one call.
    return request<CampaignDetail>(_api.post(invitationPath(id, QStringLiteral("/viewed"))),
                                   &campaign_mapper::detailFromJson);
}

QCoro::Task<ApiResult<CampaignDetail>> CampaignRepositoryImpl::respond(qint64 id, qint64 itemId, Json body)
{
    // Two ids of the same type meet here, invitation first: respond(12, 5, ...) posts to
    // "v4/campaign-invitations/12/products/5/respond".
    const QString path = invitationPath(id, QStringLiteral("/products/") + QString::number(itemId) + QStringLiteral("/respond"));
    return request<CampaignDetail>(_api.post(path, std::move(body)), &campaign_mapper::detailFromJson);
}

QCoro::Task<ApiResult<CampaignDetail>> CampaignRepositoryImpl::decline(qint64 id)
{
    // Declines the invitation as a whole, which is why no item id or body goes along.
    return request<CampaignDetail>(_api.post(invitationPath(id, QStringLiteral("/decline"))),
                                   &campaign_mapper::detailFromJson);
}

QCoro::Task<ApiResult<CampaignDetail>> CampaignRepositoryImpl::addProduct(qint64 id, Json body)
{
    // Posts to the invitation's product collection, one level above the single item that respond()
    // addresses.
    return request<CampaignDetail>(_api.post(invitationPath(id, QStringLiteral("/products")), std::move(body)),
                                   &campaign_mapper::detailFromJson);
}

QCoro::Task<ApiResult<QList<ProductMinimalEntity>>> CampaignRepositoryImpl::products(qint64 id)
{
    return request<QList<ProductMinimalEntity>>(_api.get(invitationPath(id, QStringLiteral("/available-products"))),
                                                &campaign_mapper::availableProductsFromJson);
}

QCoro::Task<ApiResult<CampaignOpportunities>> CampaignRepositoryImpl::opportunities(qint64 page)
{
    return request<CampaignOpportunities>(_api.get(kInvitations + QStringLiteral("/opportunities"), pageQuery(page)),
                                          &campaign_mapper::opportunitiesFromJson);
}

QCoro::Task<ApiResult<CampaignRequestProducts>> CampaignRepositoryImpl::requestProducts(qint64 campaignId)
{
    return request<CampaignRequestProducts>(_api.get(opportunityPath(campaignId, "/products")),
                                            &campaign_mapper::requestProductsFromJson);
}

QCoro::Task<ApiResult<CampaignDetail>> CampaignRepositoryImpl::requestParticipation(qint64 campaignId, Json body)
{
    // Addressed by campaign id, yet answered with a CampaignDetail: the invitation inside it
    // carries its own id, which is the one the invitation calls need afterwards.
    return request<CampaignDetail>(_api.post(opportunityPath(campaignId, "/request"), std::move(body)),
                                   &campaign_mapper::detailFromJson);
}

} // namespace velmora
