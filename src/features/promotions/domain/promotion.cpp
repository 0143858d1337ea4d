/*
 * Converts promotion types to and from their text values, builds the JSON of a discount request
 * and makes changed copies of a store promotion. Both conversions read the same table, so one new
 * row serves both directions.
 */
#include "features/promotions/domain/promotion.h"

#include "core/utils/date_time_format.h"

#include <array>

namespace velmora {
namespace {

struct TypeValue {
    PromotionType type;
    const char *value;
};

// Declaration order: the first match wins.
constexpr std::array<TypeValue, 4> kTypeValues{{
    {PromotionType::percentageDiscount, "percentage_discount"},
    {PromotionType::freeShipping, "free_shipping"},
    {PromotionType::buyXGetY, "buy_x_get_y"},
    {PromotionType::spendXGetY, "spend_x_get_y"},
}};

} // namespace

QString promotionTypeValue(PromotionType type)
{
    for (const TypeValue &t : kTypeValues)
        if (t.type == type)
            return QString::fromLatin1(t.value);
    // A type without a row, such as unknown, ends here as a null QString.
    return QString();
}

PromotionType promotionTypeFromValue(const std::optional<QString> &value)
{
    if (!value)
        return PromotionType::unknown;
    // The comparison is exact and case-sensitive; a value without a row becomes unknown.
    for (const TypeValue &t : kTypeValues)
        if (*value == QLatin1String(t.value))
            return t.type;
    return PromotionType::unknown;
}

Json DiscountRequest::toJson() const
{
    // Created as an array so that an empty list is sent as [] and not as null.
    Json ids = Json::array();
    for (qint64 id : productIds)
        ids.push_back(id);
    Json json = Json::object();
    json["product_ids"] = std::move(ids);
    json["start_date"] = toStd(formatIsoDateTime(startDate));
    json["end_date"] = toStd(formatIsoDateTime(endDate));
    json["percent"] = percent;
    return json;
}

// An empty optional keeps the current value, so passing false is still a change.
StorePromotionEntity StorePromotionEntity::copyWith(std::optional<bool> active, std::optional<Json> newSettings) const
{
    StorePromotionEntity copy = *this;
    if (active)
        copy.isActive = *active;
    if (newSettings)
        copy.settings = std::move(*newSettings);
    return copy;
}

} // namespace velmora
