#pragma once

#include "core/json/json.h"
#include "core/network/api_result.h"
#include "features/promotions/domain/campaign.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace velmora {

// The campaign feature's only door to the owner API. Every call that changes an
// invitation answers with the whole invitation and the server's clock. Never throws.
class CampaignRepository {
public:
    virtual ~CampaignRepository() = default;

    virtual QCoro::Task<ApiResult<CampaignPage>> list(qint64 page = 1) = 0;
    virtual QCoro::Task<ApiResult<std::optional<CampaignAttention>>> attention() = 0;
    virtual QCoro::Task<ApiResult<CampaignNotices>> notices(qint64 afterId) = 0;
    virtual QCoro::Task<ApiResult<CampaignDetail>> detail(qint64 id) = 0;
    virtual QCoro::Task<ApiResult<CampaignDetail>> viewed(qint64 id) = 0;
    virtual QCoro::Task<ApiResult<CampaignDetail>> respond(qint64 id, qint64 itemId, Json body) = 0;
    virtual QCoro::Task<ApiResult<CampaignDetail>> decline(qint64 id) = 0;
    virtual QCoro::Task<ApiResult<CampaignDetail>> addProduct(qint64 id, Json body) = 0;
    virtual QCoro::Task<ApiResult<QList<ProductMinimalEntity>>> products(qint64 id) = 0;
    virtual QCoro::Task<ApiResult<CampaignOpportunities>> opportunities(qint64 page) = 0;
    virtual QCoro::Task<ApiResult<CampaignRequestProducts>> requestProducts(qint64 campaignId) = 0;
    virtual QCoro::Task<ApiResult<CampaignDetail>> requestParticipation(qint64 campaignId, Json body) = 0;
};

} // namespace velmora
