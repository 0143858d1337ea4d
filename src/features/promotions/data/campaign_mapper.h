#pragma once

#include "core/json/json.h"
#include "features/promotions/domain/campaign.h"

#include <optional>

// The readers of the campaign answers. Each gives a complete record or throws; one bad
// item fails the whole page or invitation, never a partial record.
namespace velmora::campaign_mapper {

[[nodiscard]] const Json &campaignMap(const Json &value);

// A JSON number (a fraction truncated toward zero, range-checked first) or a text holding
// a decimal integer; anything else, missing included, throws.
[[nodiscard]] qint64 readInteger(const Json &object, const char *key);
// The value's text read as ISO-8601 (no zone = local time), in UTC; anything else throws.
[[nodiscard]] QDateTime readDateTime(const Json &object, const char *key);

[[nodiscard]] CampaignInvitation invitationFromJson(const Json &json);
[[nodiscard]] CampaignPage pageFromJson(const Json &json);
[[nodiscard]] CampaignDetail detailFromJson(const Json &json);
[[nodiscard]] std::optional<CampaignAttention> attentionFromJson(const Json &json);
[[nodiscard]] CampaignNotices noticesFromJson(const Json &json);
[[nodiscard]] CampaignOpportunities opportunitiesFromJson(const Json &json);
[[nodiscard]] CampaignRequestProducts requestProductsFromJson(const Json &json);
[[nodiscard]] QList<ProductMinimalEntity> availableProductsFromJson(const Json &json);

} // namespace velmora::campaign_mapper
