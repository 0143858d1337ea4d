/*
 * Declares the HTTP-backed form of CampaignRepository, whose methods each return a task that
 * yields an ApiResult.
 */
#pragma once

#include "features/promotions/domain/campaign_repository.h"

namespace velmora {

class ApiService;

// Stateless over the owner-API client: one instance serves the whole process.
class CampaignRepositoryImpl final : public CampaignRepository {
public:
    // Keeps a reference to `api` and does not own it, so the ApiService must outlive this object.
    explicit CampaignRepositoryImpl(ApiService &api);

    // A default argument is chosen by the static type of the caller's expression, so this 1
    // applies only to calls made through this class, not through the base.
    QCoro::Task<ApiResult<CampaignPage>> list(qint64 page = 1) override;
    QCoro::Task<ApiResult<std::optional<CampaignAttention>>> attention() override;
    QCoro::Task<ApiResult<CampaignNotices>> notices(qint64 afterId) override;
    QCoro::Task<ApiResult<CampaignDetail>> detail(qint64 id) override;
    QCoro::Task<ApiResult<CampaignDetail>> viewed(qint64 id) override;
    // `body` is taken by value so that it can be moved into the request.
    QCoro::Task<ApiResult<CampaignDetail>> respond(qint64 id, qint64 itemId, Json body) override;
    QCoro::Task<ApiResult<CampaignDetail>> decline(qint64 id) override;
    QCoro::Task<ApiResult<CampaignDetail>> addProduct(qint64 id, Json body) override;
    QCoro::Task<ApiResult<QList<ProductMinimalEntity>>> products(qint64 id) override;
    QCoro::Task<ApiResult<CampaignOpportunities>> opportunities(qint64 page) override;
    QCoro::Task<ApiResult<CampaignRequestProducts>> requestProducts(qint64 campaignId) override;
    QCoro::Task<ApiResult<CampaignDetail>> requestParticipation(qint64 campaignId, Json body) override;

private:
    ApiService &_api;
};

} // namespace velmora
